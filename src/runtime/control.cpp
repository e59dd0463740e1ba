/*
 * Turns property values into text for messages, builds the name of a control or array element as
 * messages show it, and answers a script's read of a control's current properties by name.
 */
#include "runtime/control.h"

namespace az {

std::string formatValue(const Value& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const int64_t* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    // With bool and int64_t ruled out, the variant holds the string, shown inside double quotes.
    return "\"" + std::get<std::string>(v) + "\"";
}

std::string controlName(std::string_view name, int index) {
    std::string s(name);
    // A negative index means no control array, so the bare name comes back; index 2 on "Label1"
    // gives "Label1(2)".
    if (index < 0) return s;
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in
    // chained operator+ of std::string (-Wrestrict).
    s += '(';
    s += std::to_string(index);
    s += ')';
    return s;
}

std::string Control::displayName() const { return controlName(p.name, p.index); }

std::optional<Value> Control::property(std::string_view n) const {
    auto num = [](int64_t v) { return Value(v); };
    if (n == "Visible") return Value(p.visible);
    if (n == "Enabled") return Value(p.enabled);
    if (n == "Caption") return Value(p.caption);
    if (n == "Tag") return Value(p.tag);
    if (n == "ToolTipText") return Value(p.toolTip);
    if (n == "Alignment") return num(p.alignment);
    // The colours and back style come back as their effective values, which fall back to the
    // kind's defaults when the design left them unset.
    if (n == "ForeColor") return num(p.effectiveForeColor());
    if (n == "BackColor") return num(p.effectiveBackColor());
    if (n == "BackStyle") return num(p.effectiveBackStyle());
    if (n == "Left") return num(p.left);
    if (n == "Top") return num(p.top);
    if (n == "Width") return num(p.width);
    if (n == "Height") return num(p.height);
    if (n == "Picture") return num(p.picture);
    if (n == "MousePointer") return num(p.mousePointer);
    if (n == "MouseIcon") return num(p.mouseIcon);
    if (n == "DragMode") return num(p.dragMode);
    if (n == "Interval") return num(p.interval);
    if (n == "Index") return num(p.index);
    if (n == "Value") return num(p.value);
    // An unknown name yields nullopt, so a caller can tell it from a real value.
    return std::nullopt;
}

}  // namespace az
