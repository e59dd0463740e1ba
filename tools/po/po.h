// Gettext's portable object files, as the game's translations are kept:
// the template the extraction writes and a translator's catalogue read back.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace az::po {

struct Entry {
    std::string context;                  // msgctxt; empty for none
    std::string id;                       // msgid, the Czech text; empty for the header
    std::string str;                      // msgstr, the translation; empty while untranslated
    std::vector<std::string> comments;    // "# " lines, the translator's own
    std::vector<std::string> notes;       // "#." lines, for the translator
    std::vector<std::string> references;  // "#:" lines, the source files
    std::vector<std::string> flags;       // "#," flags, such as fuzzy
    bool obsolete = false;                // a "#~" entry msgmerge kept

    bool fuzzy() const;
    bool operator==(const Entry&) const = default;
};

// A line of the file the reader cannot take.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One keyword and its text as gettext's tools write them: the text escaped
// and quoted, on one line when it fits 79 columns, else after an empty
// first string in pieces broken after spaces and after every newline.
std::string field(std::string_view keyword, std::string_view text);

// The text of a quoted string, escapes resolved; the string with its quotes.
std::string unquote(std::string_view quoted);

// The whole file: each entry with its comments, flags and fields, one
// empty line between entries. The first entry is usually the header.
std::string write(const std::vector<Entry>& entries);

// Every entry of a file, the header and obsolete ones included, in order.
std::vector<Entry> parse(std::string_view text);

}  // namespace az::po
