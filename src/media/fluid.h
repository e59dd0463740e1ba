// FluidSynth, loaded the first time a tune is opened (with an audio device
// on the thread that loads the soundfont): the game starts faster without it
// and the many libraries it brings. Its functions are called through
// fluid(), which loads it once for the run; the members are its functions'
// own names.
#pragma once

#include <fluidsynth.h>

#include <string>

namespace az {

#define AZ_FLUID_FUNCTIONS(X)        \
    X(delete_fluid_player)           \
    X(delete_fluid_settings)         \
    X(delete_fluid_synth)            \
    X(fluid_player_add_mem)          \
    X(fluid_player_get_current_tick) \
    X(fluid_player_get_status)       \
    X(fluid_player_get_total_ticks)  \
    X(fluid_player_play)             \
    X(fluid_player_stop)             \
    X(fluid_set_log_function)        \
    X(fluid_settings_setint)         \
    X(fluid_settings_setnum)         \
    X(fluid_synth_all_notes_off)     \
    X(fluid_synth_all_sounds_off)    \
    X(fluid_synth_program_select)    \
    X(fluid_synth_sfload)            \
    X(fluid_synth_system_reset)      \
    X(fluid_synth_write_float)       \
    X(new_fluid_player)              \
    X(new_fluid_settings)            \
    X(new_fluid_synth)

struct FluidSynth {
#define AZ_FLUID_MEMBER(f) decltype(&::f) f = nullptr;
    AZ_FLUID_FUNCTIONS(AZ_FLUID_MEMBER)
#undef AZ_FLUID_MEMBER
    std::string error;  // why it could not be loaded; the functions are null then
};
const FluidSynth& fluid();

}  // namespace az
