// The loader of the libraries the game can do without.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/optional_library.h"

namespace az {
namespace {

// Tests that OptionalLibrary loads a shared object by name or path, hands out typed pointers to
// functions looked up in it, and puts the names involved into error() when loading or lookup
// fails. A second test checks that a library is unloaded when its loader is destroyed, unless it
// was loaded with Unload::Never. resident() asks dlopen with RTLD_NOLOAD, which returns a handle
// only for an object already mapped, and closes that handle at once so the probe leaves the
// library's reference count as it found it.
bool resident(const char* file) {
    void* h = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

TEST(OptionalLibrary, LoadsWhatIsThereAndSaysWhatIsNot) {
    const std::filesystem::path notALibrary = std::filesystem::temp_directory_path() / "az-not-a-library.so";
    // A text file with a .so name fails in dlopen for a reason other than being absent, and the
    // error must still name the path.
    std::ofstream(notALibrary) << "no ELF here\n";
    struct Case {
        std::string file;
        const char* function;
        bool loads;
        bool found;
        std::vector<std::string> errorNames;  // what the error says, empty when none
    } cases[] = {
        {"libz.so.1", "zlibVersion", true, true, {}},
        {"libz.so.1", "az_no_such_function", true, false, {"libz.so.1", "az_no_such_function"}},
        {"libaz-no-such-library.so.7", "zlibVersion", false, false, {"libaz-no-such-library.so.7"}},
        {notALibrary.string(), "zlibVersion", false, false, {notALibrary.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.function);
        OptionalLibrary lib(c.file);
        EXPECT_EQ(lib.loaded(), c.loads);
        auto* f = lib.function<const char* (*)()>(c.function);
        EXPECT_EQ(f != nullptr, c.found);
        if (f) {
            // zlibVersion returns a non-empty version string, so calling it shows the pointer
            // reaches the real function.
            EXPECT_STRNE(f(), "");
        }
        EXPECT_EQ(lib.error().empty(), c.errorNames.empty()) << lib.error();
        for (const std::string& name : c.errorNames) EXPECT_NE(lib.error().find(name), std::string::npos) << lib.error();
    }
    std::filesystem::remove(notALibrary);
}

// A library loaded for the run stays when its loader goes; another leaves.
TEST(OptionalLibrary, ForTheRunStaysLoaded) {
    const char* file = "libbz2.so.1";
    // If the test program itself links libbz2, closing the loader could never unmap it, so the
    // unloading check would prove nothing.
    if (resident(file)) GTEST_SKIP() << file << " is loaded by the test program itself";
    {
        OptionalLibrary lib(file);
        ASSERT_TRUE(lib.loaded()) << lib.error();
        EXPECT_TRUE(resident(file));
    }
    EXPECT_FALSE(resident(file)) << "unloaded with its loader";
    {
        OptionalLibrary lib(file, OptionalLibrary::Unload::Never);
        ASSERT_TRUE(lib.loaded()) << lib.error();
    }
    EXPECT_TRUE(resident(file)) << "kept for the run";
}

}  // namespace
}  // namespace az
