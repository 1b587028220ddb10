// A clip of the run: the stretch of the show from the start of one scene to the end of
// another, as --from and --until name them, in the video and the sound.
//
// A checkpoint marks the moment its scene's picture is complete, so scene NAME runs from the
// checkpoint reached before it (for the first scene, the start of its repetition) to NAME's
// own checkpoint. The clip holds exactly the whole run's frames whose moments fall in that
// stretch, the first of them at the clip's time 0, and the whole run's samples from that
// first frame's moment on, so that it is timed as the whole run is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/capture_options.h"

namespace crescent::capture {

struct ClipStretch {
    std::int64_t firstFrame = 0;           // the whole run's frame that is the clip's first
    std::int64_t firstSample = 0;          // the whole run's sample that is the clip's first
    std::optional<std::int64_t> endUnits;  // where the run ends, when --until is given
};

// The stretch the options ask for, found by running the show once with the options' keys
// and no outputs (a fraction of a second a repetition). Throws ArgumentError when the run
// never reaches a scene named (keys can skip scenes).
ClipStretch findClip(const CaptureOptions& options);

// "2:fan": the scene's name, after its repetition when that is not the first.
std::string sceneText(const SceneMark& mark);

}  // namespace crescent::capture
