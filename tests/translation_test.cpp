// The catalogue of the game's texts and its English: the template always
// holds every text the scenes show, every text has its English, the
// catalogue compiles, and every English line fits where the Czech one does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "extract.h"
#include "po.h"
#include "runtime/control.h"
#include "runtime/kinds.h"
#include "scenes/scenes.h"
#include "support/caption_fit.h"

namespace az {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = AZ_SOURCE_DIR;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A command's exit status and what it wrote to its standard output.
std::pair<int, std::string> run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {-1, out};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

using Key = std::pair<std::string, std::string>;  // context, Czech

// The translations of a catalogue, the header left out.
std::map<Key, po::Entry> byKey(const std::vector<po::Entry>& entries) {
    std::map<Key, po::Entry> out;
    for (const auto& e : entries)
        if (!e.id.empty()) out.emplace(Key{e.context, e.id}, e);
    return out;
}

const std::vector<po::Entry>& english() {
    static const std::vector<po::Entry> entries = po::parse(readFile(kSource / "po/en.po"));
    return entries;
}

// --- the gettext files ------------------------------------------------------

TEST(Po, WritesEveryTextAsGettextsOwnToolsDo) {
    // msgcat reads a file and writes it again in gettext's own form: what
    // we write must come back unchanged, escapes, line breaks and all.
    const std::vector<std::string> texts = {
        "Zdar prďolo !",
        "He said \"hi\" and left a back\\slash",
        "two lines\nof text",
        "ends in a newline\n",
        "a tab\there",
        // Long enough to break, at spaces only, with a word too long for any line.
        "No dobře šéfe , tuhle jsem večer zahlíd nějaký divný světlo v konopnejch polích . Víc by vám mohl říct majitel !",
        "Supercalifragilisticexpialidocious-Supercalifragilisticexpialidocious-and-more-and-more",
        std::string(70, 'x') + " " + std::string(10, 'y'),
        std::string(68, 'a'),  // msgstr "…" exactly 79 columns wide
        std::string(69, 'a'),  // one more: broken
        "quote \"" + std::string(60, 'q') + "\" at the edge of a line",
    };
    std::vector<po::Entry> entries(1);
    entries[0].str = "Content-Type: text/plain; charset=UTF-8\n";
    entries[0].comments = {"A header comment.", ""};
    for (size_t i = 0; i < texts.size(); ++i) {
        po::Entry e;
        e.context = "Form6.Label" + std::to_string(i);
        e.id = texts[i];
        e.str = texts[i];
        e.notes = {"A label of 105 x 17 pixels."};
        e.references = {"src/scenes/story/form6.cpp"};
        if (i % 2) e.flags = {"fuzzy"};
        entries.push_back(e);
    }
    const std::string written = po::write(entries);
    const fs::path file = fs::temp_directory_path() / ("az-po-" + std::to_string(getpid()) + ".po");
    std::ofstream(file, std::ios::binary) << written;
    const auto [status, again] = run(std::string(AZ_MSGCAT) + " " + quoted(file));
    fs::remove(file);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(again, written);
    EXPECT_EQ(po::parse(written), entries);
}

TEST(Po, ReadsWhatTranslatorsWrite) {
    const std::string text =
        "# translator's words\n"
        "msgid \"\"\n"
        "msgstr \"Language: en\\n\"\n"
        "\n"
        "#. a note\n"
        "#: a.cpp b.cpp\n"
        "#, fuzzy, c-format\n"
        "#| msgid \"older\"\n"
        "msgctxt \"Form8.List1\"\n"
        "msgid \"\"\n"
        "\"Po\"\n"
        "\"kecat\"\n"
        "msgstr \"Have \\\"a\\\" chat\"\n"
        "#~ msgctxt \"Form8.List1\"\n"
        "#~ msgid \"Zmizet\"\n"
        "#~ msgstr \"Vanish\"\n";
    const auto entries = po::parse(text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].str, "Language: en\n");
    EXPECT_EQ(entries[0].comments, std::vector<std::string>{"translator's words"});
    EXPECT_EQ(entries[1].context, "Form8.List1");
    EXPECT_EQ(entries[1].id, "Pokecat");
    EXPECT_EQ(entries[1].str, "Have \"a\" chat");
    EXPECT_TRUE(entries[1].fuzzy());
    EXPECT_EQ(entries[1].flags, (std::vector<std::string>{"fuzzy", "c-format"}));
    EXPECT_EQ(entries[1].notes, std::vector<std::string>{"a note"});
    EXPECT_FALSE(entries[1].obsolete);
    EXPECT_TRUE(entries[2].obsolete);
    EXPECT_EQ(entries[2].id, "Zmizet");
}

TEST(Po, TellsTheLineOfABrokenFile) {
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"no msgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"\"\n", "without msgstr"},
        {"an unknown escape", "msgid \"a\"\nmsgstr \"\\q\"\n", "line 2: an unknown escape"},
        {"an unquoted string", "msgid \"a\"\nmsgstr b\n", "line 2: not a quoted string"},
        {"a quote inside", "msgid \"a\"b\"\nmsgstr \"\"\n", "line 1: a quote inside"},
        {"a dangling string", "\"a\"\n", "line 1: a string that continues no field"},
        {"two msgids", "msgid \"a\"\nmsgid \"b\"\nmsgstr \"\"\n", "line 2: a second msgid"},
        {"msgstr first", "msgstr \"a\"\n", "line 1: msgstr out of place"},
        {"plural forms", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"\"\n", "line 2: an unknown keyword msgid_plural"},
        {"a backslash at the end", "msgid \"a\\\"\nmsgstr \"\"\n", "line 1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            po::parse(c.text);
            ADD_FAILURE() << "read without complaint";
        } catch (const po::ParseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// --- the template and the English -----------------------------------------

TEST(Translation, TheTemplateHoldsWhatTheScenesShowNow) {
    const std::string now = po::write(po::templateOf(po::gatherTexts(gameScenes()), kSource.string(), AZ_VERSION));
    const std::string kept = readFile(kSource / "po/agent-zaza.pot");
    if (now == kept) return;
    std::istringstream a(now), b(kept);
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
    ADD_FAILURE() << "po/agent-zaza.pot is not what the scenes show: line " << line << " reads \"" << lb
                  << "\", the scenes give \"" << la << "\". Write it again with: cmake --build build --target pot";
}

TEST(Translation, GathersEveryKindOfTextOnce) {
    const auto texts = po::gatherTexts(gameScenes());
    std::map<Key, int> seen;
    std::map<po::Text::Use, int> uses;
    for (const auto& t : texts) {
        ++seen[{t.context, t.text}];
        ++uses[t.use];
        EXPECT_EQ(t.context.rfind(t.scene, 0), 0u) << t.context;
    }
    struct Want {
        Key key;
        po::Text::Use use;
    };
    // One of each: a window, a design caption, an element of an array, a
    // tooltip, a list's entry, a line a timer writes and one inside a choice.
    const std::vector<Want> wants = {
        {{"Form7", "Mapa městečka"}, po::Text::WindowCaption},  {{"Form6.Label1", "Nazdar hypízáku !"}, po::Text::Caption},
        {{"Form11.Label3(0)", "Menu"}, po::Text::Caption},      {{"Form11.Image4(1)", "Chechtáky"}, po::Text::ToolTip},
        {{"Form8.List1", "Pokecat"}, po::Text::ListEntry},      {{"Form10.Label3", "Tak se kliďte!"}, po::Text::Written},
        {{"Form8.Label4", "Uuaauaauaa !?"}, po::Text::Written},
    };
    for (const auto& w : wants) {
        bool found = false;
        for (const auto& t : texts) found |= t.context == w.key.first && t.text == w.key.second && t.use == w.use;
        EXPECT_TRUE(found) << w.key.first << " \"" << w.key.second << "\"";
    }
    // The menu's flag is a digit, not words.
    EXPECT_EQ(seen.count({"Form2.Label1", "1"}), 0u);
    EXPECT_EQ(seen.count({"Form2.Label1", "0"}), 0u);
    // Every scene has its file, and every picture its drawing.
    for (const auto& s : gameScenes()) EXPECT_TRUE(fs::exists(kSource / po::sceneFile(kSource.string(), s.desc.window.name)));
    for (const auto& w : po::pictureWords()) EXPECT_TRUE(fs::exists(kSource / w.reference)) << w.reference;
    EXPECT_THROW(po::sceneFile(kSource.string(), "Form99"), std::runtime_error);
}

TEST(Translation, EveryTextHasItsEnglish) {
    const auto pot = byKey(po::parse(readFile(kSource / "po/agent-zaza.pot")));
    const auto en = byKey(english());
    ASSERT_FALSE(pot.empty());
    for (const auto& [key, entry] : pot) {
        auto it = en.find(key);
        if (it == en.end() || it->second.obsolete) {
            ADD_FAILURE() << key.first << " \"" << key.second << "\": not in po/en.po";
            continue;
        }
        EXPECT_FALSE(it->second.str.empty()) << key.first << " \"" << key.second << "\": untranslated";
        EXPECT_FALSE(it->second.fuzzy()) << key.first << " \"" << key.second << "\": fuzzy";
    }
    // Nothing the game no longer shows lingers in the translation.
    for (const auto& [key, entry] : en)
        EXPECT_TRUE(pot.count(key)) << key.first << " \"" << key.second << "\": not in the template";
    // The header says what the catalogue is.
    ASSERT_FALSE(english().empty());
    const std::string& header = english()[0].str;
    EXPECT_TRUE(english()[0].id.empty());
    for (const char* field : {"Language: en\n", "Content-Type: text/plain; charset=UTF-8\n", "Plural-Forms: nplurals=2;"})
        EXPECT_NE(header.find(field), std::string::npos) << field;
    EXPECT_FALSE(english()[0].fuzzy());
}

TEST(Translation, EnglishPassesMsgfmtsChecks) {
    const auto [status, out] =
        run(std::string(AZ_MSGFMT) + " --check --output-file=/dev/null " + quoted(kSource / "po/en.po") + " 2>&1");
    EXPECT_EQ(status, 0) << out;
}

// The compiled catalogue as the game will read it: a GNU message catalogue
// whose keys are the context, a byte 4 and the Czech text.
std::map<std::string, std::string> readMo(const fs::path& p) {
    const std::string mo = readFile(p);
    auto word = [&](size_t at) {
        uint32_t v = 0;
        if (at + 4 <= mo.size()) std::memcpy(&v, mo.data() + at, 4);
        return static_cast<size_t>(v);
    };
    std::map<std::string, std::string> out;
    if (word(0) != 0x950412de) return out;
    const size_t n = word(8), ids = word(12), strs = word(16);
    auto text = [&](size_t table, size_t i) {
        const size_t len = word(table + 8 * i), off = word(table + 8 * i + 4);
        return off + len <= mo.size() ? mo.substr(off, len) : std::string();
    };
    for (size_t i = 0; i < n; ++i) out[text(ids, i)] = text(strs, i);
    return out;
}

TEST(Translation, TheBuildCompilesTheEnglishForTheGame) {
    const auto mo = readMo(fs::path(AZ_LOCALE_DIR) / "en/LC_MESSAGES/agent-zaza.mo");
    ASSERT_FALSE(mo.empty()) << "no compiled catalogue in " << AZ_LOCALE_DIR;
    for (const auto& e : english()) {
        if (e.id.empty() || e.obsolete) continue;
        auto it = mo.find(e.context + '\4' + e.id);
        ASSERT_NE(it, mo.end()) << e.context << " \"" << e.id << "\"";
        EXPECT_EQ(it->second, e.str);
    }
}

// --- the English on screen ---------------------------------------------------

// Why the text does not fit the control that shows it; empty when it fits.
// A label wraps; the windowed controls set their words on one line after
// their box or button, a list its entries in the rows beside its scroll bar,
// a panel its caption in its top edge.
std::string misfit(const po::Text& t, const std::string& text, int listEntries) {
    const ControlDesc& c = t.control;
    const int w = twipsToPx(c.width);
    switch (c.kind) {
    case ControlKind::Label: return labelMisfit(c, text);
    case ControlKind::CheckBox: return lineMisfit(c.font, text, w - 17);
    case ControlKind::OptionButton: return lineMisfit(c.font, text, w - 16);
    case ControlKind::Frame: return lineMisfit(c.font, text, w - 8 - 2);
    case ControlKind::ListBox: {
        kinds::ListBox list(c);
        for (int i = 0; i < listEntries; ++i) list.addItem(text);
        return lineMisfit(c.font, text, list.layout({0, 0, w, twipsToPx(c.height)}).rows.w - 2);
    }
    default: return "shown by a " + std::string(kindName(c.kind)) + ", which has no room for words";
    }
}

TEST(Text, EveryCaptionFitsItsControlInBothLanguages) {
    const auto texts = po::gatherTexts(gameScenes());
    const auto en = byKey(english());
    std::map<std::string, int> entries;  // of each list
    for (const auto& t : texts)
        if (t.use == po::Text::ListEntry) ++entries[t.context];
    struct Language {
        const char* name;
        std::function<const std::string*(const po::Text&)> words;
    };
    const std::vector<Language> languages = {
        {"cs", [](const po::Text& t) { return &t.text; }},
        {"en",
         [&](const po::Text& t) -> const std::string* {
             auto it = en.find({t.context, t.text});
             return it == en.end() || it->second.str.empty() ? nullptr : &it->second.str;
         }},
    };
    int measured = 0;
    for (const auto& lang : languages)
        for (const auto& t : texts) {
            // A window's title and a tooltip take the room they need.
            if (t.use == po::Text::WindowCaption || t.use == po::Text::ToolTip) continue;
            const std::string* words = lang.words(t);
            if (!words) {
                ADD_FAILURE() << lang.name << " " << t.context << " \"" << t.text << "\": no words";
                continue;
            }
            const std::string why = misfit(t, *words, entries[t.context]);
            EXPECT_TRUE(why.empty()) << lang.name << " " << t.context << " \"" << *words << "\": " << why;
            ++measured;
        }
    EXPECT_GT(measured, 0);
}

TEST(Text, LabelsLyingOverOneAnotherSayTheSameInEnglish) {
    // The map's grey twins lie exactly over the place names: locked or
    // open, a place reads the same.
    const auto en = byKey(english());
    struct Pile {
        std::set<std::string> labels, english;
    };
    std::map<std::tuple<std::string, int, int, std::string>, Pile> piles;
    for (const auto& t : po::gatherTexts(gameScenes())) {
        if (t.use != po::Text::Caption || t.control.kind != ControlKind::Label) continue;
        Pile& p = piles[{t.scene, t.control.left, t.control.top, t.text}];
        p.labels.insert(t.context);
        auto it = en.find({t.context, t.text});
        p.english.insert(it == en.end() ? std::string() : it->second.str);
    }
    int twins = 0;
    for (const auto& [where, pile] : piles) {
        if (pile.labels.size() < 2) continue;
        ++twins;
        EXPECT_EQ(pile.english.size(), 1u) << std::get<0>(where) << " \"" << std::get<3>(where) << "\"";
    }
    EXPECT_GT(twins, 0);  // the map's five places are found
}

}  // namespace
}  // namespace az
