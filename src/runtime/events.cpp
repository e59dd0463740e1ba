/*
 * Turns event kinds into their names and script key names into keys: eventName switches over the
 * kind, keyNamed searches a fixed table of names.
 */
#include "runtime/events.h"

#include <utility>

namespace az {

const char* eventName(EventKind e) {
    switch (e) {
    case EventKind::Load: return "Load";
    case EventKind::Unload: return "Unload";
    case EventKind::Click: return "Click";
    case EventKind::Timer: return "Timer";
    case EventKind::DragDrop: return "DragDrop";
    }
    // Reached only by a value outside the five enumerators, since the switch names each of them.
    return "?";
}

std::optional<Key> keyNamed(std::string_view n) {
    static const std::pair<const char*, Key> names[] = {
        {"space", Key::Space}, {"tab", Key::Tab},       {"shift+tab", Key::ShiftTab}, {"up", Key::Up},
        {"down", Key::Down},   {"left", Key::Left},     {"right", Key::Right},        {"home", Key::Home},
        {"end", Key::End},     {"pageup", Key::PageUp}, {"pagedown", Key::PageDown},
    };
    // Matches exactly and case-sensitively, so "Space" or "shift + tab" gives nullopt.
    for (const auto& [name, k] : names)
        if (n == name) return k;
    return std::nullopt;
}

}  // namespace az
