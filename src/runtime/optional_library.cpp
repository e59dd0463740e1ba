#include "runtime/optional_library.h"

#include <dlfcn.h>

namespace az {

OptionalLibrary::OptionalLibrary(const std::string& file, Unload unload) : file_(file) {
    // Its own symbols only for whoever asks for them: two libraries loaded
    // so do not see each other's.
    const int flags = RTLD_NOW | RTLD_LOCAL | (unload == Unload::Never ? RTLD_NODELETE : 0);
    handle_ = dlopen(file.c_str(), flags);
    if (handle_) return;
    const char* e = dlerror();
    error_ = e ? e : file + ": cannot be loaded";
}

OptionalLibrary::~OptionalLibrary() {
    if (handle_) dlclose(handle_);
}

void* OptionalLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    dlerror();  // what an earlier call left
    void* f = dlsym(handle_, name);
    if (!f && error_.empty()) error_ = file_ + " has no " + name;
    return f;
}

}  // namespace az
