/*
 * Writes a line for each presented frame to the descriptor AZ_TRACE_FD names; when the variable is
 * unset, fd_ stays -1 and nothing is written.
 */
#include "runtime/sdl/frame_trace.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace az {

FrameTrace::FrameTrace() {
    if (const char* fd = std::getenv("AZ_TRACE_FD")) fd_ = std::atoi(fd);
}

void FrameTrace::presented(const std::string& scene, int64_t gameMs) {
    if (fd_ < 0) return;
    // The steady clock is the system's monotonic one, which the listener
    // reads too.
    const auto mono =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    char line[160];
    const int n = std::snprintf(line, sizeof line, "present %s %lld %lld\n", scene.c_str(), static_cast<long long>(gameMs),
                                static_cast<long long>(mono));
    // A failed write stops tracing for the run; a truncated snprintf is cut to what the buffer
    // holds.
    if (n > 0 && write(fd_, line, static_cast<size_t>(std::min<int>(n, sizeof line - 1))) < 0) fd_ = -1;
}

}  // namespace az
