// The scenario driver: runs the game from a plain text script, one command
// a line (click, drag, select, close, wait, expect, screenshot).
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/host.h"
#include "runtime/runtime.h"

namespace az {

// Thrown by an `expect` extension for a line it cannot read: the script is
// malformed (exit 2), not a failed expectation.
struct MalformedLine : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Extra `expect` subjects that other modules add (music, movies).
// The function gets the words after the subject and returns an error
// message, or nullopt when the expectation holds.
using ExpectExtension = std::function<std::optional<std::string>(Host&, const std::vector<std::string>& args)>;

// A condition the whole run stands on (the recording being written), checked
// after every command: a message stops the script as an error (exit 2).
using RunCheck = std::function<std::optional<std::string>()>;

struct ScriptResult {
    int exitCode = 0;     // 0 passed, 1 an expectation failed, 2 a malformed script or error
    std::string message;  // "line N: " and the cause
    int line = 0;         // N: the script's line it failed on, 0 for none
    std::string cause;    // what failed there
    int commands = 0;
};

// A failed run as the driver reports it: "FILE: 3: what failed", the way
// compilers name a line; a message that names no line follows FILE alone.
std::string failureReport(const std::string& file, const ScriptResult& r);

class ScriptRunner {
public:
    // Runs on a host, headless or in SDL windows (settled after every input).
    explicit ScriptRunner(Host& host) : host_(host) {}
    void addExpect(std::string subject, ExpectExtension f) { extensions_[std::move(subject)] = std::move(f); }
    void addCheck(RunCheck f) { checks_.push_back(std::move(f)); }
    ScriptResult run(std::istream& in);
    // A script given as text (tests write them inline).
    ScriptResult run(const std::string& script);
    // Where "include FILE" finds its files: the including script's folder.
    void setIncludeFolder(std::string folder) { includeFolder_ = std::move(folder); }

private:
    Host& host_;
    std::string includeFolder_ = ".";
    std::map<std::string, ExpectExtension> extensions_;
    std::vector<RunCheck> checks_;
};

// Splits a script line into words; "quoted text" is one word, kept with its
// quotes. A # outside quotes starts a comment that runs to the end of the line.
std::vector<std::string> splitWords(const std::string& line, std::string* error);

}  // namespace az
