// `expect music FILE|none`, `expect sound loud|silent MS` and
// `expect movie SCENE.CONTROL FILE|none` for the scenario driver, and the
// check that the recording (--audio-out) is being written.
#pragma once

#include "media/media.h"
#include "script/script.h"

namespace az {

// The MediaSystem must outlive the runner.
void addMediaExpectations(ScriptRunner& runner, MediaSystem& media);

}  // namespace az
