// A log the scenes of a test write to with their steps, for a test that
// looks at what happened in which order. A scene that writes to it has a
// MidiControl named "Log" (logControl()); each note() its steps make is one
// line here, followed by what the test's stamp says at that moment (the game
// time, a scene's state). The log lives outside the runtime: it keeps what
// was written after the program ended.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/host.h"
#include "runtime/runtime.h"

namespace az::testing {

class Notes {
public:
    std::vector<std::string> lines;
    // What each line ends with, read when it is written; none: nothing.
    std::function<std::string()> stamp;

    int count(const std::string& s) const { return int(std::count(lines.begin(), lines.end(), s)); }

    // Makes the component of every control named "Log": it writes down each
    // Command set on it. Other media controls get no component.
    ComponentFactory components() {
        return [this](const Scene&, const Control& c) -> std::unique_ptr<Component> {
            if (c.p.name != "Log") return nullptr;
            return std::make_unique<Line>(*this);
        };
    }
    HostOptions options() {
        HostOptions o;
        o.components = components();
        return o;
    }

private:
    class Line : public Component {
    public:
        explicit Line(Notes& notes) : notes_(notes) {}
        void setProperty(std::string_view, const Value& v) override {
            notes_.lines.push_back(std::get<std::string>(v) + (notes_.stamp ? notes_.stamp() : std::string()));
        }
        void call(std::string_view) override {}
        std::optional<Value> property(std::string_view) const override { return std::nullopt; }

    private:
        Notes& notes_;
    };
};

// The control a scene writes its notes to.
inline ControlDesc logControl() { return midiControl("Log"); }
// A line for the log, from a step of the scene's own or of another scene's.
inline Step note(std::string what) { return set("Log", "Command", Value(std::move(what))); }
inline Step note(std::string scene, std::string what) {
    return set(onScene(std::move(scene), "Log"), "Command", Value(std::move(what)));
}

}  // namespace az::testing
