/*
 * Moves the manual clock forward for a script wait, rejecting a length outside 0 to kMaxWaitMs or
 * one that would overflow game time.
 */
#include "script/headless.h"

#include <limits>

namespace az {

void advanceGameTime(Runtime& rt, ManualClock& clock, int64_t ms) {
    if (ms < 0 || ms > kMaxWaitMs) throw MalformedLine("a wait lasts 0 to " + std::to_string(kMaxWaitMs) + " ms");
    const int64_t now = clock.now();
    if (now > std::numeric_limits<int64_t>::max() - ms) throw MalformedLine("game time would overflow");
    rt.advanceTo(clock, now + ms);
}

}  // namespace az
