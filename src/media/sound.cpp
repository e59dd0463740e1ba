/*
 * Converts game time to sample counts without overflowing, gives the file name at the end of a
 * path, and lowers the priority of the calling thread.
 */
#include "media/sound.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace az {

int64_t samplesAt(int64_t ms) {
    // Clamping first keeps ms times the rate within int64_t before the division by 1000.
    constexpr int64_t kLimit = INT64_MAX / kMediaRate;
    return std::clamp(ms, -kLimit, kLimit) * kMediaRate / 1000;
}

int64_t later(int64_t at, int64_t ms) {
    if (ms > 0 && at > INT64_MAX - ms) return INT64_MAX;
    return at + ms;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void workBehindTheScene() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10); }

}  // namespace az
