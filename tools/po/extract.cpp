/*
 * Collects every text a player sees from the scene definitions and turns the texts into gettext
 * catalogue entries. gatherTexts reads each scene's window caption, its controls' captions and
 * tooltips, and then the Say and AddItem steps of its handlers, searched recursively. A step's
 * target is resolved to a control so that its context reads "Scene.Control". templateOf then
 * builds a header, merges texts that share a context and a text into one entry with deduplicated
 * notes and references, and appends the fixed picture words. sceneFile supplies each scene's
 * source file as the reference, probed once per scene.
 */
#include "extract.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

namespace az::po {

namespace {

// ASCII letters count, and so does any byte of 0x80 or more, so a UTF-8 Czech letter such as "č"
// passes while "1", "0" or "..." do not.
bool hasLetter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
    });
}

// Linear search that returns the first scene whose window name matches; a miss throws logic_error
// because the scenes are built into the program.
const SceneDef& sceneNamed(const std::vector<SceneDef>& scenes, const std::string& name) {
    for (const auto& s : scenes)
        if (s.desc.window.name == name) return s;
    throw std::logic_error("no scene named " + name);
}

// The control a step writes to: the element it names, or the first of the
// name when it names no element.
const ControlDesc& controlOf(const std::vector<SceneDef>& scenes, const std::string& own, const Target& t) {
    // A target that names no scene refers to the scene of the handler that holds the step.
    const std::string scene = t.scene.empty() ? own : t.scene;
    for (const auto& c : sceneNamed(scenes, scene).desc.controls)
        if (c.name == t.name && (t.index < 0 || c.index == t.index)) return c;
    throw std::logic_error("a step writes to " + t.display(own) + ", which no scene has");
}

std::string contextOf(const std::string& scene, const ControlDesc& c) { return scene + "." + controlName(c.name, c.index); }

// Sizes come from the control's width and height in twips, converted by twipsToPx; a window
// caption carries an empty ControlDesc, so its note uses no size.
std::string noteOf(const Text& t) {
    const auto px = [&] {
        return std::to_string(twipsToPx(t.control.width)) + " x " + std::to_string(twipsToPx(t.control.height));
    };
    switch (t.use) {
    case Text::WindowCaption: return "The window's title.";
    case Text::ListEntry: return "An entry of a list of " + px() + " pixels.";
    case Text::ToolTip: return "A tooltip.";
    case Text::Caption:
    case Text::Written:
        switch (t.control.kind) {
        case ControlKind::Frame: return "The caption of a panel of " + px() + " pixels.";
        case ControlKind::CheckBox: return "A check box's words, " + px() + " pixels with the box.";
        case ControlKind::OptionButton: return "An option button's words, " + px() + " pixels with the button.";
        default:
            return std::string("A label of ") + px() + " pixels" + (t.use == Text::Written ? ", a line it shows later." : ".");
        }
    }
    // Reached only for a Use value outside the listed cases.
    return {};
}

}  // namespace

std::vector<Text> gatherTexts(const std::vector<SceneDef>& scenes) {
    std::vector<Text> out;
    // The control is copied into the Text so the result does not point into the scenes; a window
    // caption passes null and gets a default ControlDesc.
    auto add = [&](Text::Use use, std::string context, const std::string& text, const std::string& scene, const ControlDesc* c) {
        if (!hasLetter(text)) return;
        out.push_back({use, std::move(context), text, scene, c ? *c : ControlDesc{}});
    };
    for (const auto& s : scenes) {
        const std::string& name = s.desc.window.name;
        add(Text::WindowCaption, name, s.desc.window.caption, name, nullptr);
        for (const auto& c : s.desc.controls) {
            add(Text::Caption, contextOf(name, c), c.caption, name, &c);
            add(Text::ToolTip, contextOf(name, c), c.toolTip, name, &c);
        }
        // Held in a std::function so the lambda can call itself; a plain auto lambda cannot name
        // itself.
        std::function<void(const Steps&)> walk = [&](const Steps& steps) {
            for (const Step& st : steps) {
                if (st.op == Step::Say || st.op == Step::AddItem) {
                    const ControlDesc& c = controlOf(scenes, name, *st.target);
                    // Worked out the same way as in controlOf, so the context and the scene name
                    // the scene that owns the control rather than the handler's scene.
                    const std::string scene = st.target->scene.empty() ? name : st.target->scene;
                    add(st.op == Step::Say ? Text::Written : Text::ListEntry, contextOf(scene, c), st.text, scene, &c);
                }
                // Nested branches are walked after the step's own text, which keeps the texts in
                // the order the steps are written.
                walk(st.then);
                walk(st.otherwise);
                for (const auto& c : st.cases) walk(c);
            }
        };
        for (const auto& h : s.handlers) walk(h.steps);
    }
    return out;
}

// A function-local static built on the first call, so the returned reference stays valid for the
// life of the program.
const std::vector<PictureWords>& pictureWords() {
    static const std::vector<PictureWords> words = {
        {"Picture.WordPlay", "HURÁ DO HRY", "art/19-play.svg"},
        {"Picture.WordMakers", "STVOŘITELÉ", "art/20-creators.svg"},
        {"Picture.WordOptions", "NASTAVENÍ", "art/18-settings.svg"},
        // A Czech's spelling of EXIT, as it sounds: the joke wants its like.
        {"Picture.WordExit", "EGZIT", "art/21-exit.svg"},
        {"Picture.CityMapWord", "CITY MAP", "art/33-citymap.svg"},
        {"Picture.MinutesLater", "O NĚKOLIK MINUT POZDĚJI ...", "art/39-later.svg"},
        {"Picture.LieutenantBubble",
         "Agente Zaza, jako našeho nejlepšího agenta vás pověřuji úkolem zachránit ztroskotané u.f.o. !", "art/26-order.svg"},
        {"Picture.AgentBubble", "Samozřejmě, spolehněte se na mě . Určitě Vás nezklamu . Budu Vás o všem informovat .",
         "art/25-reply.svg"},
        {"Picture.TheEnd", "KONEC", "art/movies/konec.svg"},
    };
    return words;
}

std::string sceneFile(const std::string& sourceDir, const std::string& scene) {
    std::string file = scene;
    // The cast to unsigned char keeps tolower defined for bytes of 0x80 or more; "Form6" becomes
    // "form6".
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // frontend is tried before story, and the first existing file wins; the path returned is
    // relative to sourceDir.
    for (const char* dir : {"src/scenes/frontend/", "src/scenes/story/"}) {
        const std::string path = dir + file + ".cpp";
        if (std::filesystem::exists(std::filesystem::path(sourceDir) / path)) return path;
    }
    throw std::runtime_error("no source file of the scene " + scene + " in " + sourceDir + "/src/scenes");
}

std::vector<Entry> templateOf(const std::vector<Text>& texts, const std::string& sourceDir, const std::string& version) {
    Entry header;
    header.comments = {"The texts of Agent Zaza, a point-and-click adventure, as the game shows them.",
                       "This file is distributed under the same license as the agent-zaza package.",
                       "The contexts name the scene and its control; every translated line must fit",
                       "its label as the Czech one does.", ""};
    // The header is flagged fuzzy and keeps gettext's placeholder fields for the translator to
    // fill in.
    header.flags = {"fuzzy"};
    header.str = "Project-Id-Version: agent-zaza " + version +
                 "\n"
                 "Report-Msgid-Bugs-To: \n"
                 "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
                 "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
                 "Language-Team: LANGUAGE <LL@li.org>\n"
                 "Language: \n"
                 "MIME-Version: 1.0\n"
                 "Content-Type: text/plain; charset=UTF-8\n"
                 "Content-Transfer-Encoding: 8bit\n";
    std::vector<Entry> entries{header};
    // Maps (context, text) to an index into entries; an index, unlike a pointer, stays valid when
    // push_back reallocates the vector.
    std::map<std::pair<std::string, std::string>, size_t> seen;
    std::map<std::string, std::string> files;
    for (const Text& t : texts) {
        // Caches each scene's file so the filesystem is probed once per scene; a runtime_error
        // from sceneFile leaves templateOf unfinished.
        if (!files.count(t.scene)) files[t.scene] = sceneFile(sourceDir, t.scene);
        auto [it, fresh] = seen.try_emplace({t.context, t.text}, entries.size());
        if (fresh) {
            Entry e;
            e.context = t.context;
            e.id = t.text;
            entries.push_back(std::move(e));
        }
        Entry& e = entries[it->second];
        // Keeps the first-seen order with no duplicates, so a label that one handler writes twice
        // yields a single note and a single reference.
        auto once = [](std::vector<std::string>& v, const std::string& s) {
            if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
        };
        once(e.notes, noteOf(t));
        once(e.references, files[t.scene]);
    }
    // Picture words bypass seen and are always appended as new entries after every scene text.
    for (const PictureWords& w : pictureWords()) {
        Entry e;
        e.context = w.context;
        e.id = w.text;
        e.notes = {"Words drawn in a picture, in its lettering and at its size."};
        e.references = {w.reference};
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace az::po
