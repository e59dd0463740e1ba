#include "media/fluid.h"

#include "runtime/optional_library.h"

namespace az {

namespace {

// FluidSynth would otherwise talk on stderr itself; the game says what went
// wrong in its own single line.
void quietFluid(int, const char*, void*) {}

}  // namespace

const FluidSynth& fluid() {
    static_assert(FLUIDSYNTH_VERSION_MAJOR == 2, "FluidSynth 2 is libfluidsynth.so.3");
    static const FluidSynth lib = [] {
        FluidSynth f;
        // The audio thread may still synthesise while the process ends.
        static OptionalLibrary so("libfluidsynth.so.3", OptionalLibrary::Unload::Never);
        if (!so.loaded()) {
            f.error = "FluidSynth cannot be loaded (" + so.error() + ")";
            return f;
        }
        std::string missing;
#define AZ_FLUID_LOAD(name)                        \
    f.name = so.function<decltype(f.name)>(#name); \
    if (!f.name) missing = #name;
        AZ_FLUID_FUNCTIONS(AZ_FLUID_LOAD)
#undef AZ_FLUID_LOAD
        if (!missing.empty()) {
            f = FluidSynth{};
            f.error = "FluidSynth has no " + missing;
            return f;
        }
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            f.fluid_set_log_function(level, quietFluid, nullptr);
        return f;
    }();
    return lib;
}

}  // namespace az
