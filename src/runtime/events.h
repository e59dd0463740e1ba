// The events handlers are bound to and the keys standard controls answer to.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace az {

enum class EventKind { Load, Unload, Click, Timer, DragDrop };
constexpr size_t kEventKinds = 5;
const char* eventName(EventKind e);

// The keys that standard controls answer to.
enum class Key { Space, Tab, ShiftTab, Up, Down, Left, Right, Home, End, PageUp, PageDown };
// The key named as scripts name it ("space", "shift+tab", "pageup"), or nullopt.
std::optional<Key> keyNamed(std::string_view name);

}  // namespace az
