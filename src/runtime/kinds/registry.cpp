// The registry of kinds: what the engine knows of each kind of control, and
// the class that makes its run-time controls.
#include <algorithm>
#include <stdexcept>

#include "runtime/description.h"
#include "runtime/kinds.h"

namespace az {

namespace {

using namespace kinds;
using E = EventKind;
// The default colours of the table below, each a system colour chosen by its index. Every entry
// takes face or window as its back colour and buttonText or text as its fore colour, so changing
// one of these changes every kind that uses it.
constexpr VbColor face = sysColor(15), window = sysColor(5), text = sysColor(8), buttonText = sysColor(18);

// The registry: one entry per kind, in the order of ControlKind.
const std::vector<KindInfo>& registry() {
    // clang-format off
    static const std::vector<KindInfo> table = {
        //  kind                       name            windowed container periodic picture backStyle back    fore        uses                        events               properties, methods
        {ControlKind::Label,        "Label",        false, false, false, false, 1, face,   buttonText, use::enable | use::caption, {E::Click},              {}, {}, make<Label>},
        {ControlKind::Image,        "Image",        false, false, false, true,  1, face,   buttonText, use::enable,                {E::Click, E::DragDrop}, {}, {}, make<Image>},
        {ControlKind::Frame,        "Frame",        true,  true,  false, false, 1, face,   buttonText, use::enable,                {},                      {}, {}, make<Frame>},
        {ControlKind::Shape,        "Shape",        false, false, false, false, 0, window, buttonText, use::enable,                {},                      {}, {}, make<Shape>},
        {ControlKind::Line,         "Line",         false, false, false, false, 1, face,   buttonText, use::enable,                {},                      {}, {}, make<Line>},
        {ControlKind::CheckBox,     "CheckBox",     true,  false, false, false, 1, face,   buttonText, use::enable | use::value,   {},                      {}, {}, make<CheckBox>},
        {ControlKind::OptionButton, "OptionButton", true,  false, false, false, 1, face,   buttonText, use::enable | use::value,   {},                      {}, {}, make<OptionButton>},
        {ControlKind::ListBox,      "ListBox",      true,  false, false, false, 1, window, text,       use::enable | use::entries, {E::Click},              {}, {}, make<ListBox>},
        {ControlKind::Timer,        "Timer",        false, false, true,  false, 1, face,   buttonText, use::startStop,             {E::Timer},              {}, {}, make<Timer>},
        {ControlKind::Movie,        "MoviePlayer",  true,  false, false, false, 1, face,   buttonText, use::enable,                {},
            {"Movie"}, {"Play", "Stop"}, make<MoviePlayer>},
        {ControlKind::Midi,         "MidiControl",  true,  false, false, false, 1, face,   buttonText, use::enable,                {},
            {"Notify", "Wait", "Shareable", "DeviceType", "FileName", "Command"}, {}, make<MidiControl>},
        {ControlKind::AniGif,       "AniGif",       true,  false, false, false, 1, face,   buttonText, use::enable,                {},                      {}, {}, make<AniGif>},
    };
    // clang-format on
    return table;
}

}  // namespace

// A linear search of the kind's own event list, which has at most two entries here. Kinds with an
// empty list, such as Frame or Shape, answer false for every event.
bool KindInfo::has(EventKind e) const { return std::find(events.begin(), events.end(), e) != events.end(); }

// Finds a kind's entry by the enum's numeric value, so the table must list the kinds in the order
// of ControlKind, with no gaps.
const KindInfo& kindInfo(ControlKind k) {
    // at() throws std::out_of_range for a value past the table's last entry instead of reading
    // beyond it.
    const KindInfo& info = registry().at(static_cast<size_t>(k));
    // An entry added or moved out of place would otherwise hand back another kind's description
    // without any sign. The check catches it at the first lookup of that kind.
    if (info.kind != k) throw std::logic_error("the registry of kinds is out of order");
    return info;
}

}  // namespace az
