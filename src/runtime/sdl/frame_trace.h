// The benchmark's view of the screen: with AZ_TRACE_FD set, a line on that
// descriptor for each frame put on screen.
#pragma once

#include <cstdint>
#include <string>

namespace az {

class FrameTrace {
public:
    FrameTrace();
    // "present SCENE GAME-MS MONOTONIC-NS"; game time -1 when unknown.
    void presented(const std::string& scene, int64_t gameMs);

private:
    int fd_ = -1;  // none when the benchmark does not listen
};

}  // namespace az
