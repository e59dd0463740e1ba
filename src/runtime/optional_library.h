// A shared library the game can do without, loaded at run time: the game
// starts faster without it and the libraries it brings, and runs on without
// what it gives when it is not installed.
#pragma once

#include <string>

namespace az {

class OptionalLibrary {
public:
    // Whether the library may leave the process again. One loaded for the
    // run stays when its OptionalLibrary goes: a thread of it may still run
    // at the process's end, or a type it registered be looked at.
    enum class Unload { OnDestruction, Never };

    // Loads FILE, a library's name ("libfoo.so.1") or a path; error() says
    // why when it cannot be loaded.
    explicit OptionalLibrary(const std::string& file, Unload unload = Unload::OnDestruction);
    ~OptionalLibrary();
    OptionalLibrary(const OptionalLibrary&) = delete;
    OptionalLibrary& operator=(const OptionalLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why the library could not be loaded, in the system loader's words
    // (which name the file), or which function it lacks. Empty while all
    // is well.
    const std::string& error() const { return error_; }

    // The library's function NAME as a pointer of type F; null when the
    // library is not loaded or has no such function (error() then says so).
    template <class F>
    F function(const char* name) {
        return reinterpret_cast<F>(symbol(name));
    }

private:
    void* symbol(const char* name);

    std::string file_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace az
