/*
 * Reads a scenario script line by line and drives the runtime as a player would. splitWords cuts
 * each line into words, runLines handles includes and passes each command to the Interpreter, and
 * the Interpreter parses control names and values, presses the mouse at the centres of controls
 * and checks expectations. A failed expectation is thrown as Failure with code 1 and a malformed
 * line as Failure with code 2. runLines turns the first Failure into a ScriptResult that carries
 * its line number, and after each command it checks that the game did not stop with an error and
 * runs the registered checks.
 */
#include "script/script.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <optional>
#include <sstream>

#include "runtime/files.h"
#include "runtime/kinds.h"
#include "runtime/painter.h"

namespace az {

// Spaces, tabs and carriage returns separate words, and a '#' outside quotes ends the line, also
// when it follows a word directly. A quoted text stays one word with its quotes kept, so
// parseValue can tell it from a number: `expect A.B.Caption "two words" # x` gives three words. An
// unterminated quote returns no words and sets error when error is given.
std::vector<std::string> splitWords(const std::string& line, std::string* error) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;  // a comment
        if (line[i] == '"') {
            size_t j = line.find('"', i + 1);
            if (j == std::string::npos) {
                if (error) *error = "unterminated quoted text";
                return {};
            }
            out.push_back(line.substr(i, j - i + 1));
            i = j + 1;
            continue;
        }
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

namespace {

// A failed expectation (exit 1) or a malformed line (exit 2).
struct Failure {
    int code;
    std::string message;
};

[[noreturn]] void malformed(const std::string& m) { throw Failure{2, m}; }

// Reads the whole word as a decimal int64, or as hexadecimal after "&H" or "&h", so "&H1F" is 31.
// A partly read word, an empty word, a bare "&H" or a value out of int64 range gives nullopt.
std::optional<int64_t> parseInt(const std::string& s) {
    int64_t v = 0;
    if (s.starts_with("&H") || s.starts_with("&h")) {
        auto [p, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
        if (ec != std::errc() || p != s.data() + s.size() || s.size() == 2) return std::nullopt;
        return v;
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// The order matters: true and false come first, then a quoted word loses its quotes, then a number
// is tried. A lone `"` has size 1, so it goes on to parseInt and is reported as malformed.
Value parseValue(const std::string& w) {
    if (w == "true") return true;
    if (w == "false") return false;
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') return w.substr(1, w.size() - 2);
    if (auto i = parseInt(w)) return *i;
    malformed("not a value: " + w + " (use true, false, a number or \"quoted text\")");
}

// Values of the same kind compare directly. A bool against an integer compares as numbers with
// true as -1, so an expected -1 matches a true property, 0 matches false, and 1 never matches
// true. Text never matches a number.
bool sameValue(const Value& a, const Value& b) {
    auto asNumber = [](const Value& v) -> std::optional<int64_t> {
        if (const bool* x = std::get_if<bool>(&v)) return *x ? -1 : 0;
        if (const int64_t* x = std::get_if<int64_t>(&v)) return *x;
        return std::nullopt;
    };
    if (a.index() == b.index()) return a == b;
    auto na = asNumber(a), nb = asNumber(b);
    return na && nb && *na == *nb;  // true is -1, as handlers write it
}

// The highest element index a control array can have.
constexpr int64_t kMaxControlIndex = 32767;

struct ControlName {
    std::string scene, control;
    // -1 means that no element index was written.
    int index = -1;
    std::string property;  // for expect
};

// SCENE.CONTROL, SCENE.CONTROL(INDEX), and with withProperty .PROPERTY after it.
ControlName parseControl(const std::string& w, bool withProperty) {
    ControlName n;
    size_t dot = w.find('.');
    if (dot == std::string::npos || dot == 0) malformed("expected SCENE.CONTROL, got " + w);
    n.scene = w.substr(0, dot);
    std::string rest = w.substr(dot + 1);
    if (withProperty) {
        // CONTROL.PROPERTY or CONTROL(i).PROPERTY; the property may hold dots or brackets.
        size_t end = rest.find_first_of(".(");
        // A '(' without a ')' makes find return npos, and npos + 1 wraps to 0, which the check
        // below rejects.
        if (end != std::string::npos && rest[end] == '(') end = rest.find(')', end) + 1;
        if (end == std::string::npos || end == 0 || end >= rest.size() || rest[end] != '.')
            malformed("expected SCENE.CONTROL.PROPERTY, got " + w);
        n.property = rest.substr(end + 1);
        rest = rest.substr(0, end);
        if (n.property.empty()) malformed("missing property in " + w);
    }
    // "Image(3)" gives index 3 and control "Image". "Image(3)x" fails because the word does not
    // end in ')', and an index outside 0 to kMaxControlIndex fails too.
    size_t open = rest.find('(');
    if (open != std::string::npos) {
        if (rest.back() != ')') malformed("bad control index in " + w);
        auto idx = parseInt(rest.substr(open + 1, rest.size() - open - 2));
        if (!idx || *idx < 0 || *idx > kMaxControlIndex)
            malformed("bad control index in " + w + " (an element index is 0 to " + std::to_string(kMaxControlIndex) + ")");
        n.index = static_cast<int>(*idx);
        rest = rest.substr(0, open);
    }
    if (rest.empty()) malformed("missing control name in " + w);
    n.control = rest;
    return n;
}

std::string display(const ControlName& n) { return n.scene + "." + controlName(n.control, n.index); }

class Interpreter {
public:
    // Holds the host, its runtime and the extension map by reference, so all three must outlive
    // the interpreter. ScriptRunner::run makes one for each run.
    Interpreter(Host& host, const std::map<std::string, ExpectExtension>& ext) : host_(host), rt_(host.runtime()), ext_(ext) {}

    // w is never empty here, because runLines skips lines without words.
    void run(const std::vector<std::string>& w) {
        const std::string& cmd = w[0];
        if (cmd == "click") return click(w);
        if (cmd == "drag") return drag(w);
        if (cmd == "select") return select(w);
        if (cmd == "close") return close(w);
        if (cmd == "key") return key(w);
        if (cmd == "wheel") return wheel(w);
        if (cmd == "wait") return wait(w);
        if (cmd == "expect") return expect(w);
        if (cmd == "screenshot") return screenshot(w);
        malformed("unknown command " + cmd);
    }

private:
    void arity(const std::vector<std::string>& w, size_t n, const char* usage) {
        if (w.size() != n) malformed(std::string("usage: ") + usage);
    }

    // An unknown scene is a malformed line (exit 2). An ended game or a scene that is not shown is
    // a failed expectation (exit 1): the script is well formed, but the game is not where the
    // script expects it.
    const Scene& shownScene(const std::string& name) {
        const Scene* s = rt_.find(name);
        if (!s) malformed("unknown scene " + name);
        if (rt_.ended()) throw Failure{1, "the game has ended"};
        if (s->state() != SceneState::Shown) throw Failure{1, "scene " + name + " is " + stateName(s->state()) + ", not shown"};
        return *s;
    }

    const Control& control(const ControlName& n, const Scene& s) {
        const Control* c = s.find(n.control, n.index);
        if (!c) {
            // Tell a misspelt name from an element of an array.
            if (!s.def()) malformed("unknown control " + display(n));
            // Only a name that the scene's definition declares gets the finer message; each
            // malformed call leaves the loop. Asking for Image(5) of an array with elements 0 and
            // 2 reports "it has 0, 2".
            for (const auto& d : s.def()->desc.controls)
                if (d.name == n.control) {
                    // Either the definition has an array and the script gave no index, or the
                    // script gave an index for a single control.
                    if (d.index < 0 || n.index < 0)
                        malformed("control " + display(n) + " needs " + (d.index >= 0 ? "an element index" : "no index"));
                    std::string elements;
                    for (const Control& e : s.controls())
                        if (e.name() == n.control) elements += (elements.empty() ? "" : ", ") + std::to_string(e.index());
                    malformed("control " + n.scene + "." + n.control + " has no element " + std::to_string(n.index) +
                              " (it has " + elements + ")");
                }
            malformed("unknown control " + display(n));
        }
        return *c;
    }

    // Integer halves: a rect with x 10 and w 31 gives a centre x of 25.
    std::pair<int, int> centre(const Scene& s, const Control& c) {
        Rect r = s.clientRect(c);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    // Down, then move and up at the release point, which may lie in another scene. A click passes
    // the same point twice. The host settles before the next command runs.
    void press(const std::string& scene, int x, int y, const std::string& releaseScene, int rx, int ry) {
        rt_.mouseDown(scene, x, y);
        rt_.mouseMove(releaseScene, rx, ry);
        rt_.mouseUp(releaseScene, rx, ry);
        host_.settle();
    }

    void click(const std::vector<std::string>& w) {
        // The scene is looked up before the coordinates are read, so an unknown name is reported
        // first. The bounds are checked before shownScene, so a point off the window is malformed
        // even when the scene is hidden.
        if (w.size() == 4) {
            const Scene* found = rt_.find(w[1]);
            if (!found) malformed("unknown scene " + w[1]);
            auto x = parseInt(w[2]), y = parseInt(w[3]);
            if (!x || !y) malformed("usage: click SCENE X Y");
            const WindowDesc& win = found->windowDesc();
            // No player can click outside the client area and reach the scene.
            if (*x < 0 || *y < 0 || *x >= win.widthPx() || *y >= win.heightPx())
                malformed(std::to_string(*x) + "," + std::to_string(*y) + " lies outside the client area of " + w[1] + " (" +
                          std::to_string(win.widthPx()) + " x " + std::to_string(win.heightPx()) + ")");
            const Scene& s = shownScene(w[1]);
            press(s.name(), int(*x), int(*y), s.name(), int(*x), int(*y));
            return;
        }
        arity(w, 2, "click SCENE.CONTROL | click SCENE X Y");
        ControlName n = parseControl(w[1], false);
        const Scene& s = shownScene(n.scene);
        auto [x, y] = centre(s, control(n, s));
        press(s.name(), x, y, s.name(), x, y);
    }

    void drag(const std::vector<std::string>& w) {
        arity(w, 3, "drag SCENE.CONTROL SCENE.CONTROL");
        ControlName a = parseControl(w[1], false), b = parseControl(w[2], false);
        // Both scenes must be shown before either control is looked up; the release lands at the
        // centre of the second control.
        const Scene& sa = shownScene(a.scene);
        const Scene& sb = shownScene(b.scene);
        auto [x1, y1] = centre(sa, control(a, sa));
        auto [x2, y2] = centre(sb, control(b, sb));
        press(sa.name(), x1, y1, sb.name(), x2, y2);
    }

    void select(const std::vector<std::string>& w) {
        arity(w, 3, "select SCENE.CONTROL INDEX");
        ControlName n = parseControl(w[1], false);
        auto idx = parseInt(w[2]);
        if (!idx) malformed("usage: select SCENE.CONTROL INDEX");
        const Scene& s = shownScene(n.scene);
        const auto* list = dynamic_cast<const kinds::ListBox*>(&control(n, s));
        if (!list) malformed(display(n) + " is not a list box");
        const kinds::ListBox& c = *list;
        // An entry out of range depends on what the game put in the list, so it is a failed
        // expectation and not a malformed line.
        if (*idx < 0 || *idx >= static_cast<int64_t>(c.items().size()))
            throw Failure{
                1, display(n) + " has no entry " + std::to_string(*idx) + " (it has " + std::to_string(c.items().size()) + ")"};
        const int row = static_cast<int>(*idx);
        // As a player does: the scroll bar's arrows bring the entry into view,
        // then a click on it.
        const Rect r = s.clientRect(c);
        // The generation is recorded so that a press which reloads the scene under the list is
        // noticed below.
        const uint64_t gen = s.generation();
        // At most items + 1 arrow presses, so a list that never scrolls to the row cannot keep the
        // loop running.
        for (size_t guard = c.items().size() + 1; guard > 0; --guard) {
            const ListLayout l = c.layout(r);
            // With topIndex 0 and 5 full rows, row 7 is below, and the down arrow is pressed until
            // topIndex reaches 3.
            const bool above = row < c.topIndex(), below = row >= c.topIndex() + l.fullRows;
            // The loop stops when there is no scroll bar or the entry is already in view.
            if (!l.scrollBar || (!above && !below)) break;
            const Rect& arrow = above ? l.up : l.down;
            const int x = arrow.x + arrow.w / 2, y = arrow.y + arrow.h / 2;
            const int top = c.topIndex();
            press(s.name(), x, y, s.name(), x, y);
            if (rt_.ended() || s.state() != SceneState::Shown || s.generation() != gen)
                throw Failure{1, "scrolling " + display(n) + " ended its scene"};
            // If topIndex did not change, the press went somewhere else.
            if (c.topIndex() == top) break;  // hidden or covered: the press went elsewhere
        }
        // The click goes where the entry stands, also on a list that is
        // hidden or covered: the press then reaches what lies there.
        const ListLayout l = c.layout(r);
        const int x = l.rows.x + l.rows.w / 2;
        // The y is the middle of the row's line, clamped into the rows' rect, so a row still out
        // of view is pressed at the list's edge. max(0, h - 1) keeps the clamp range valid when
        // the rows' height is 0.
        const int y = std::clamp(l.rows.y + (row - c.topIndex()) * kListItemHeight + kListItemHeight / 2, l.rows.y,
                                 l.rows.y + std::max(0, l.rows.h - 1));
        const bool inView = row >= c.topIndex() && row < c.topIndex() + l.fullRows;
        // When the entry is still out of view and the press would land on the list itself, it
        // would pick another entry, so the run fails. When something else lies there, the press
        // goes through as a player's would.
        if (!inView && rt_.hitTest(s, x, y) == &c) throw Failure{1, display(n) + " cannot bring entry " + w[2] + " into view"};
        press(s.name(), x, y, s.name(), x, y);
    }

    void close(const std::vector<std::string>& w) {
        arity(w, 2, "close SCENE");
        // The close box is on the window: only a shown scene has one to click.
        const Scene& s = shownScene(w[1]);
        rt_.closeBox(s.name());
        host_.settle();
    }

    void key(const std::vector<std::string>& w) {
        arity(w, 3, "key SCENE space|tab|shift+tab|up|down|left|right|home|end|pageup|pagedown");
        // The key name is checked before the scene, so a bad name is malformed even when the scene
        // is not shown.
        auto k = keyNamed(w[2]);
        if (!k)
            malformed("no key named " + w[2] + " (space, tab, shift+tab, up, down, left, right, home, end, pageup, pagedown)");
        const Scene& s = shownScene(w[1]);
        rt_.keyDown(s.name(), *k);
        host_.settle();
    }

    void wheel(const std::vector<std::string>& w) {
        arity(w, 3, "wheel SCENE.CONTROL NOTCHES");
        ControlName n = parseControl(w[1], false);
        auto notches = parseInt(w[2]);
        // The wheel is limited to 1000 notches either way, and a negative count scrolls up.
        constexpr int kMaxNotches = 1000;
        if (!notches || *notches < -kMaxNotches || *notches > kMaxNotches)
            malformed("usage: wheel SCENE.CONTROL NOTCHES (-1000 to 1000, negative up)");
        const Scene& s = shownScene(n.scene);
        auto [x, y] = centre(s, control(n, s));
        rt_.mouseWheel(s.name(), x, y, static_cast<int>(*notches));
        host_.settle();
    }

    void wait(const std::vector<std::string>& w) {
        arity(w, 2, "wait MS");
        auto ms = parseInt(w[1]);
        // The limit is checked here so that a bad wait is reported with this command's usage text.
        if (!ms || *ms < 0 || *ms > kMaxWaitMs)
            malformed("usage: wait MS (a whole number of milliseconds, at most " + std::to_string(kMaxWaitMs) + ", a day)");
        host_.wait(*ms);
    }

    // Dispatch order: "ended" first, then registered extensions by name, so an extension hides a
    // scene with the same name. Next comes a word without a dot, which is a scene state, and last
    // SCENE.CONTROL.PROPERTY.
    void expect(const std::vector<std::string>& w) {
        if (w.size() < 2) malformed("usage: expect SCENE.CONTROL.PROPERTY VALUE | expect SCENE STATE | expect ended");
        if (w[1] == "ended") {
            arity(w, 2, "expect ended");
            if (!rt_.ended()) throw Failure{1, "expected the game to have ended, it runs on"};
            return;
        }
        if (auto it = ext_.find(w[1]); it != ext_.end()) {
            std::vector<std::string> args(w.begin() + 2, w.end());
            if (auto err = it->second(host_, args)) throw Failure{1, *err};
            return;
        }
        if (w[1].find('.') == std::string::npos) {
            arity(w, 3, "expect SCENE unloaded|hidden|shown");
            const Scene* s = rt_.find(w[1]);
            if (!s) malformed("unknown scene " + w[1]);
            const std::string& want = w[2];
            if (want != "unloaded" && want != "hidden" && want != "shown")
                malformed("a scene is unloaded, hidden or shown, not " + want);
            std::string actual = stateName(s->state());
            if (actual != want) throw Failure{1, "expected " + w[1] + " " + want + ", it is " + actual};
            return;
        }
        arity(w, 3, "expect SCENE.CONTROL.PROPERTY VALUE");
        ControlName n = parseControl(w[1], true);
        Value want = parseValue(w[2]);
        const Scene* s = rt_.find(n.scene);
        if (!s) malformed("unknown scene " + n.scene);
        // An unloaded scene has no controls to read, which is a failed expectation and not a
        // malformed line.
        if (!s->isLoaded()) throw Failure{1, "expected " + w[1] + " " + formatValue(want) + ", but " + n.scene + " is unloaded"};
        const Control& c = control(n, *s);
        auto actual = c.property(n.property);
        // An unknown property name is malformed, while a wrong value is a failed expectation.
        if (!actual) malformed(display(n) + " has no property " + n.property);
        if (!sameValue(*actual, want))
            throw Failure{1, "expected " + w[1] + " " + formatValue(want) + ", actual " + formatValue(*actual)};
    }

    void screenshot(const std::vector<std::string>& w) {
        arity(w, 3, "screenshot SCENE FILE.png");
        const Scene* s = rt_.find(w[1]);
        if (!s) malformed("unknown scene " + w[1]);
        // A name with a NUL byte is rejected as malformed before anything is written.
        if (w[2].find('\0') != std::string::npos) malformed("the file name holds a NUL byte");
        if (!s->isLoaded()) throw Failure{1, "scene " + w[1] + " is unloaded: nothing to take a picture of"};
        std::string err;
        // A failure to write the picture ends the run with exit 2 and the writer's message.
        if (!writeScenePng(rt_, *s, w[2], &err)) throw Failure{2, err};
    }

    Host& host_;
    Runtime& rt_;
    const std::map<std::string, ExpectExtension>& ext_;
};

}  // namespace

ScriptResult ScriptRunner::run(const std::string& script) {
    std::istringstream in(script);
    return run(in);
}

namespace {

// Runs the lines of one script; "include FILE" runs the lines of another
// in their place, FILE relative to the including script's folder. Empty when every line passed, else the failure with the
// line it happened on.
std::optional<ScriptResult> runLines(std::istream& in, Interpreter& interp, Host& host, const std::vector<RunCheck>& checks,
                                     const std::string& folder, int depth, int& commands) {
    int lineNo = 0;
    // The lambda captures lineNo by reference, so it reports the current line. message gets the
    // "line N: " prefix and cause keeps the bare text.
    auto failed = [&lineNo](int code, const std::string& at, const std::string& msg) {
        ScriptResult r;
        r.exitCode = code;
        r.message = at + ": " + msg;
        r.line = lineNo;
        r.cause = msg;
        return r;
    };
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string at = "line " + std::to_string(lineNo);
        std::string err;
        auto words = splitWords(line, &err);
        if (!err.empty()) return failed(2, at, err);
        if (words.empty()) continue;
        // An include is handled here and not by the Interpreter, so it does not count as a
        // command.
        if (words[0] == "include") {
            if (words.size() != 2) return failed(2, at, "usage: include FILE");
            // The depth limit of 8 ends a file that includes itself.
            if (depth >= 8) return failed(2, at, "include nested too deep");
            const std::string path = folder + "/" + words[1];
            std::string why;
            auto text = readWholeFile(path, &why, IfEmpty::Accept);
            if (!text) return failed(2, at, "cannot open " + words[1] + ": " + why);
            std::istringstream part(std::move(*text));
            // Its own includes are found beside it.
            const std::string partFolder = path.substr(0, path.rfind('/'));
            if (auto r = runLines(part, interp, host, checks, partFolder, depth + 1, commands))
                return failed(r->exitCode, at, "in " + words[1] + " " + r->message);
            continue;
        }
        try {
            interp.run(words);
            // The counter is shared across included files and grows only after a command succeeds.
            ++commands;
            Runtime& rt = host.runtime();
            // A game that ended with exit code 0 is fine; any other exit code fails this line.
            if (rt.ended() && rt.exitCode() != 0) throw Failure{1, "the game stopped with a run-time error: " + rt.error()};
            for (const RunCheck& check : checks)
                if (auto why = check()) throw Failure{2, *why};
        } catch (const Failure& f) {
            return failed(f.code, at, f.message);
        } catch (const std::exception& e) {
            // Any other std::exception, such as one thrown by an expectation extension, ends the
            // run with exit 2.
            return failed(2, at, e.what());
        }
    }
    if (in.bad()) {
        ScriptResult r;
        r.exitCode = 2;
        // A read error is reported on the line after the last one read.
        r.line = lineNo + 1;
        r.cause = "cannot read the script";
        r.message = "line " + std::to_string(r.line) + ": " + r.cause;
        return r;
    }
    return std::nullopt;
}

}  // namespace

std::string failureReport(const std::string& file, const ScriptResult& r) {
    // With a line number the report reads "s.txt: 12: expected ...". Without one it falls back to
    // the message, or "failed" when the message is empty.
    if (r.line > 0) return file + ": " + std::to_string(r.line) + ": " + r.cause;
    return file + ": " + (r.message.empty() ? "failed" : r.message);
}

ScriptResult ScriptRunner::run(std::istream& in) {
    Interpreter interp(host_, extensions_);
    int commands = 0;
    // Every line passing gives a default ScriptResult. Includes resolve from includeFolder_, and
    // the command count is attached in either case.
    ScriptResult result = runLines(in, interp, host_, checks_, includeFolder_, 0, commands).value_or(ScriptResult{});
    result.commands = commands;
    return result;
}

}  // namespace az
