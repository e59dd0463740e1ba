/*
 * Answers questions about control kinds from each kind's kindInfo entry. Fills in a control's
 * colours and back style from its kind when the design leaves them unset. Builds blank control
 * descriptions by kind, and holds the fixed table of the game's windows, searched by form name.
 */
#include "runtime/description.h"

#include <algorithm>
#include <stdexcept>

namespace az {

namespace {

// An exact, case-sensitive match of the name against one of a kind's listed properties or methods.
bool listed(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const char* kindName(ControlKind k) { return kindInfo(k).name; }

bool isWindowed(ControlKind k) { return kindInfo(k).windowed; }

bool hasComponentProperty(ControlKind k, std::string_view property) { return listed(kindInfo(k).properties, property); }

bool hasComponentMethod(ControlKind k, std::string_view method) { return listed(kindInfo(k).methods, method); }

// A negative backStyle means the design gave none, so the kind's default applies; a value of 0 is
// kept as 0.
int ControlDesc::effectiveBackStyle() const { return backStyle >= 0 ? backStyle : kindInfo(kind).backStyle; }

// The flag tells an unset colour from a chosen black (0), which the colour value alone could not.
VbColor ControlDesc::effectiveBackColor() const { return hasBackColor ? backColor : kindInfo(kind).backColor; }

VbColor ControlDesc::effectiveForeColor() const { return hasForeColor ? foreColor : kindInfo(kind).foreColor; }

// Each builder starts from a default ControlDesc with only the name and kind set; the Timer and
// Midi builders then change one more field.
static ControlDesc make(std::string name, ControlKind kind) {
    ControlDesc d;
    d.name = std::move(name);
    d.kind = kind;
    return d;
}

ControlDesc label(std::string name) { return make(std::move(name), ControlKind::Label); }
ControlDesc image(std::string name) { return make(std::move(name), ControlKind::Image); }
ControlDesc frame(std::string name) { return make(std::move(name), ControlKind::Frame); }
ControlDesc shapeCtl(std::string name) { return make(std::move(name), ControlKind::Shape); }
ControlDesc line(std::string name) { return make(std::move(name), ControlKind::Line); }
ControlDesc checkBox(std::string name) { return make(std::move(name), ControlKind::CheckBox); }
ControlDesc optionButton(std::string name) { return make(std::move(name), ControlKind::OptionButton); }
ControlDesc listBox(std::string name) { return make(std::move(name), ControlKind::ListBox); }
ControlDesc timer(std::string name, unsigned intervalMs) {
    ControlDesc d = make(std::move(name), ControlKind::Timer);
    d.interval = intervalMs;
    return d;
}
ControlDesc moviePlayer(std::string name) { return make(std::move(name), ControlKind::Movie); }
ControlDesc midiControl(std::string name) {
    ControlDesc d = make(std::move(name), ControlKind::Midi);
    d.visible = false;  // no on-screen presence
    return d;
}
ControlDesc aniGif(std::string name) { return make(std::move(name), ControlKind::AniGif); }

const std::vector<WindowDesc>& windowTable() {
    using B = Border;
    // This is looked up on every call, but the static table below is built only on the first call,
    // so later calls do not change the table.
    const VbColor face = sysColor(15);
    // Rows are matched by their first field, the form name. The table is initialised once, and the
    // language ensures a single initialisation even when threads call at the same time.
    static const std::vector<WindowDesc> table = {
        {"Form1", "Intro", 5610, 5895, B::FixedSingle, 1, sysColor(7), 0, true},
        {"Form2", "Menu", 5730, 6360, B::FixedSingle, 1, 0x00000000, 42, true},
        {"Form3", "Opustit hru ??", 3765, 1785, B::FixedToolWindow, 1, 0x00663300, 0, false},
        {"Form4", "Stvořitelé", 9915, 8220, B::FixedSingle, 1, 0x00000000, 0, true},
        {"Form5", "V kanclu", 9915, 8595, B::FixedSingle, 0, 0x00000000, 0, true},
        {"Form6", "Před domem", 9885, 8490, B::FixedSingle, 6, face, 0, true},
        {"Form7", "Mapa městečka", 10770, 8910, B::FixedSingle, 1, 0x00000000, 0, true},
        {"Form8", "Tržnice", 9915, 8580, B::FixedSingle, 7, face, 0, true},
        {"Form9", "Obchodník", 9855, 8535, B::FixedSingle, 8, face, 0, true},
        {"Options", "Options", 9690, 7170, B::FixedSingle, 1, 0x00000000, 0, true},
        {"Form10", "Před továrnou", 9900, 8490, B::FixedSingle, 2, face, 0, true},
        {"Form11", "Ve městě", 9870, 8505, B::FixedSingle, 3, face, 0, true},
        {"Form12", "U ufounů", 9870, 8505, B::FixedSingle, 4, face, 0, true},
        {"late", "O několik hodin později ...", 9405, 7365, B::FixedSingle, 0, 0x00663300, 0, true},
        {"kancl2", "V kanclu", 9945, 7770, B::FixedSingle, 0, 0x00000000, 0, true},
        {"theend", "The end", 10050, 7590, B::FixedSingle, 0, 0x00663300, 0, true},
    };
    return table;
}

// The rows are scanned in table order, so a duplicated name would give its first row. A name not
// in the table throws std::invalid_argument; for example, "Form13" gives "no scene named Form13".
const WindowDesc& windowOf(const std::string& formName) {
    for (const auto& w : windowTable())
        if (w.name == formName) return w;
    throw std::invalid_argument("no scene named " + formName);
}

}  // namespace az
