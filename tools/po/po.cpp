/*
 * Reads and writes gettext PO text. field escapes a string and wraps it to 79 columns, using
 * pieces() to find where lines may break. write prints each Entry's comment lines and flags, then
 * its msgctxt, msgid and msgstr through field, and prefixes the field lines of obsolete entries
 * with "#~ ". parse is a line-by-line state machine that builds one Entry at a time; the entry
 * closes at a blank line, at a comment after a msgstr, or at a new msgctxt or msgid. unquote
 * decodes every quoted string, and parse rethrows its ParseError with the line number in front.
 */
#include "po.h"

#include <algorithm>

namespace az::po {

namespace {

constexpr size_t kPageWidth = 79;

// Columns a piece of UTF-8 takes: one for each character.
size_t columns(std::string_view s) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "Já", which is 3
    // bytes, takes 2 columns.
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80; }

// The text escaped as gettext writes it, cut into the pieces a line may
// break between: after a run of spaces, after a hyphen that joins letters,
// and after every newline, which also ends its line.
struct Piece {
    std::string text;
    bool endsLine = false;
};
std::vector<Piece> pieces(std::string_view text) {
    // Starts with one empty piece, so out.back() is always valid.
    std::vector<Piece> out(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\n': out.back().text += "\\n"; break;
        case '\t': out.back().text += "\\t"; break;
        case '\r': out.back().text += "\\r"; break;
        case '\a': out.back().text += "\\a"; break;
        case '\b': out.back().text += "\\b"; break;
        case '\f': out.back().text += "\\f"; break;
        case '\v': out.back().text += "\\v"; break;
        case '"': out.back().text += "\\\""; break;
        case '\\': out.back().text += "\\\\"; break;
        default: out.back().text += c;
        }
        const bool last = i + 1 == text.size();
        // Nothing is split after the final character, so a trailing newline does not mark its
        // piece endsLine and no empty piece is left at the end.
        if (last) break;
        const char next = text[i + 1];
        if (c == '\n') {
            out.back().endsLine = true;
            out.emplace_back();
        } else if ((c == ' ' && next != ' ') || (c == '-' && i > 0 && isLetter(text[i - 1]) && isLetter(next))) {
            out.emplace_back();
        }
    }
    return out;
}

}  // namespace

bool Entry::fuzzy() const { return std::find(flags.begin(), flags.end(), "fuzzy") != flags.end(); }

std::string field(std::string_view keyword, std::string_view text) {
    const std::vector<Piece> ps = pieces(text);
    std::string whole;
    for (const Piece& p : ps) whole += p.text;
    // A newline only at the very end does not force wrapping; "Ahoj\n" can stay on one line, while
    // "A\nB" cannot.
    const bool innerNewline = text.find('\n') != std::string_view::npos && text.find('\n') + 1 < text.size();
    // The keyword, a space, two quotes and the text must fit, so a msgid text of up to 71 columns
    // stays on one line.
    if (!innerNewline && keyword.size() + 2 + columns(whole) + 1 <= kPageWidth)
        return std::string(keyword) + " \"" + whole + "\"\n";
    // Each line holds as many pieces as fit between its quotes.
    std::string out = std::string(keyword) + " \"\"\n";
    std::string line;
    auto flush = [&] {
        out += "\"" + line + "\"\n";
        line.clear();
    };
    for (const Piece& p : ps) {
        // The two quotes leave 77 columns for text; a piece longer than that still goes whole onto
        // an empty line, because a line is only flushed when it is not empty.
        if (!line.empty() && columns(line) + columns(p.text) > kPageWidth - 2) flush();
        line += p.text;
        // An escaped newline always closes its output line, whatever room is left.
        if (p.endsLine) flush();
    }
    if (!line.empty()) flush();
    return out;
}

// Rejects an unescaped quote inside the string, a trailing backslash and any escape other than the
// nine listed, such as \x or octal escapes.
std::string unquote(std::string_view q) {
    if (q.size() < 2 || q.front() != '"' || q.back() != '"') throw ParseError("not a quoted string: " + std::string(q));
    std::string out;
    for (size_t i = 1; i + 1 < q.size(); ++i) {
        const char c = q[i];
        if (c == '"') throw ParseError("a quote inside a string: " + std::string(q));
        if (c != '\\') {
            out += c;
            continue;
        }
        // The backslash would be the last character before the closing quote, so it has nothing to
        // escape.
        if (i + 2 >= q.size()) throw ParseError("a backslash ends the string: " + std::string(q));
        switch (q[++i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: throw ParseError(std::string("an unknown escape \\") + q[i] + " in " + std::string(q));
        }
    }
    return out;
}

std::string write(const std::vector<Entry>& entries) {
    std::string out;
    for (const Entry& e : entries) {
        if (!out.empty()) out += "\n";
        const std::string mark = e.obsolete ? "#~ " : "";
        // An empty comment is written as a bare "#", which parse reads back as an empty comment.
        for (const auto& c : e.comments) out += c.empty() ? "#\n" : "# " + c + "\n";
        for (const auto& n : e.notes) out += "#. " + n + "\n";
        for (const auto& r : e.references) out += "#: " + r + "\n";
        if (!e.flags.empty()) {
            out += "#,";
            for (size_t i = 0; i < e.flags.size(); ++i) out += (i ? ", " : " ") + e.flags[i];
            out += "\n";
        }
        // field's output ends every line with a newline, so each line is found and gets the "#~ "
        // prefix; comments, notes and flags are never marked.
        auto put = [&](std::string_view keyword, std::string_view text) {
            std::string f = field(keyword, text);
            if (e.obsolete) {
                std::string marked;
                size_t start = 0;
                while (start < f.size()) {
                    const size_t end = f.find('\n', start);
                    marked += mark + f.substr(start, end - start + 1);
                    start = end + 1;
                }
                f = marked;
            }
            out += f;
        };
        if (!e.context.empty()) put("msgctxt", e.context);
        put("msgid", e.id);
        put("msgstr", e.str);
    }
    return out;
}

std::vector<Entry> parse(std::string_view text) {
    std::vector<Entry> entries;
    Entry cur;
    // The field the continuation lines add to, and whether the entry has
    // its msgid, and so is complete once its msgstr follows.
    std::string* open = nullptr;
    bool hasId = false, hasStr = false, hasCtx = false;
    // An entry with no msgid, such as lone comments, is dropped, and a msgid with no msgstr
    // throws.
    auto finish = [&] {
        if (hasId && !hasStr) throw ParseError("an entry without msgstr: \"" + cur.id + "\"");
        if (hasId) entries.push_back(std::move(cur));
        cur = Entry{};
        open = nullptr;
        hasId = hasStr = hasCtx = false;
    };
    size_t lineNo = 0, pos = 0;
    while (pos < text.size()) {
        // A last line without a newline is taken whole; pos then passes text.size() and ends the
        // loop.
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const std::string at = "line " + std::to_string(lineNo) + ": ";
        try {
            bool obsolete = false;
            if (line.rfind("#~", 0) == 0) {
                obsolete = true;
                // Removes "#~ " or less, so a bare "#~" becomes empty; an empty obsolete line does
                // not close the entry.
                line.remove_prefix(std::min<size_t>(3, line.size()));
                if (line.rfind("|", 0) == 0) continue;  // a previous msgid of an obsolete entry
            }
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
            if (line.empty()) {
                if (!obsolete) finish();
                continue;
            }
            if (!obsolete && line[0] == '#') {
                // A comment after a msgstr starts a new entry even without a blank line between
                // the two.
                if (hasStr) finish();
                // Clamped so that a bare "#." yields an empty note instead of throwing.
                auto rest = [&](size_t n) { return std::string(line.substr(std::min(n, line.size()))); };
                if (line.rfind("#.", 0) == 0)
                    cur.notes.push_back(rest(3));
                else if (line.rfind("#:", 0) == 0)
                    cur.references.push_back(rest(3));
                else if (line.rfind("#,", 0) == 0) {
                    // "#, fuzzy, c-format" gives "fuzzy" and "c-format"; pieces that are empty or
                    // all spaces are dropped.
                    std::string flags = rest(2);
                    size_t s = 0;
                    while (s < flags.size()) {
                        size_t e = flags.find(',', s);
                        if (e == std::string::npos) e = flags.size();
                        std::string f = flags.substr(s, e - s);
                        f.erase(0, f.find_first_not_of(' '));
                        f.erase(f.find_last_not_of(' ') + 1);
                        if (!f.empty()) cur.flags.push_back(f);
                        s = e + 1;
                    }
                } else if (line == "#" || line.rfind("# ", 0) == 0)
                    cur.comments.push_back(rest(2));
                continue;  // previous msgids ("#|") are not kept
            }
            if (line[0] == '"') {
                if (!open) throw ParseError("a string that continues no field");
                *open += unquote(line);
                continue;
            }
            // Only msgctxt, msgid and msgstr are accepted; any other keyword, msgid_plural or
            // msgstr[0] among them, throws.
            const size_t space = line.find(' ');
            if (space == std::string_view::npos) throw ParseError("a keyword without a string");
            const std::string_view keyword = line.substr(0, space);
            const std::string value = unquote(line.substr(space + 1));
            if (keyword == "msgctxt") {
                if (hasStr) finish();
                // msgctxt must come before msgid, and only once per entry.
                if (hasCtx || hasId) throw ParseError("msgctxt out of place");
                hasCtx = true;
                cur.context = value;
                open = &cur.context;
            } else if (keyword == "msgid") {
                if (hasStr) finish();
                if (hasId) throw ParseError("a second msgid");
                hasId = true;
                cur.id = value;
                open = &cur.id;
            } else if (keyword == "msgstr") {
                if (!hasId || hasStr) throw ParseError("msgstr out of place");
                hasStr = true;
                cur.str = value;
                open = &cur.str;
            } else {
                throw ParseError("an unknown keyword " + std::string(keyword));
            }
            // Set on every keyword line, so the entry's last keyword line decides whether it is
            // obsolete.
            cur.obsolete = obsolete;
        } catch (const ParseError& e) {
            throw ParseError(at + e.what());
        }
    }
    // Keeps the last entry when the text does not end with a blank line, and throws if that entry
    // lacks its msgstr.
    finish();
    return entries;
}

}  // namespace az::po
