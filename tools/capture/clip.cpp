/*
 * Turns the scenes that bound a clip into positions in the whole run. The show is played once on a
 * headless platform, with a recorder noting the clock at each checkpoint. findClip then looks the
 * scenes up in that list: the start becomes a frame and a sample number, while the end stays a
 * time in timer units.
 */
#include "capture/clip.h"

#include <string>
#include <vector>

#include "capture/capture_error.h"
#include "capture/run_sound.h"
#include "capture/scripted_run.h"
#include "capture/video_format.h"
#include "platform/time_units.h"
#include "program/start_program.h"

namespace crescent::capture {

namespace {

using platform::timerUnitsPerSecond;

struct Moment {
    SceneMark mark;
    std::int64_t units;
};

// Notes every checkpoint's moment and nothing else.
class MomentRecorder final : public ScriptedRun {
public:
    using ScriptedRun::ScriptedRun;

    void reached(const Machine&, Checkpoint checkpoint) override {
        // Noted before afterCheckpoint, so the moment is in the list whatever that call does to
        // the run.
        moments.push_back({{repetition(), checkpoint}, headless_.time().units()});
        afterCheckpoint(checkpoint);
    }

    // In the order reached, so the entry before a scene's own is where that scene starts.
    std::vector<Moment> moments;
};

// The first moment of the mark's checkpoint, as an index into `moments`.
std::optional<std::size_t> find(const std::vector<Moment>& moments, const SceneMark& mark) {
    for (std::size_t i = 0; i < moments.size(); ++i) {
        if (moments[i].mark == mark) return i;
    }
    return std::nullopt;
}

// Never returns, so findClip may dereference its lookup right after the check.
[[noreturn]] void neverReached(std::string_view option, const SceneMark& mark) {
    throw ArgumentError(std::string(option) + " " + sceneText(mark) + ": the run never reaches " +
                        sceneText(mark) + " with these keys and repetitions");
}

// The first frame due at or after timer time `units`, and the moment it is due.
std::int64_t firstFrameFrom(std::int64_t units) {
    // Times are whole units, so the frame wanted is the first one not yet due at `units` - 1. Zero
    // has no unit before it and is answered directly.
    return units == 0 ? 0 : platform::framesBy(units - 1, videoFramesPerSecond);
}

std::int64_t momentOfFrame(std::int64_t frame) {
    // ceil(frame x units per second / 70): the first timer unit at which the frame is due.
    return (frame * timerUnitsPerSecond + videoFramesPerSecond - 1) / videoFramesPerSecond;
}

}  // namespace

std::string sceneText(const SceneMark& mark) {
    const std::string name(checkpointName(mark.checkpoint));
    return mark.repetition == 1 ? name : std::to_string(mark.repetition) + ":" + name;
}

ClipStretch findClip(const CaptureOptions& options) {
    ClipStretch stretch;
    if (!options.from && !options.until) return stretch;
    headless::HeadlessPlatform headless;
    MomentRecorder recorder(options, headless);
    startProgram(headless.platform(), &recorder);
    const std::vector<Moment>& moments = recorder.moments;
    if (options.from) {
        const std::optional<std::size_t> at = find(moments, *options.from);
        if (!at) neverReached("--from", *options.from);
        // For 2:NAME with NAME a repetition's first scene, this is the last checkpoint of
        // repetition 1.
        const std::int64_t start = *at == 0 ? 0 : moments[*at - 1].units;
        // The sound is cut at the first frame's moment, not at the scene's start, which may fall
        // between two frames; otherwise sound and picture would be offset.
        stretch.firstFrame = firstFrameFrom(start);
        stretch.firstSample =
            platform::samplesBefore(momentOfFrame(stretch.firstFrame), soundSampleRate);
    }
    if (options.until) {
        const std::optional<std::size_t> at = find(moments, *options.until);
        if (!at) neverReached("--until", *options.until);
        stretch.endUnits = moments[*at].units;
    }
    return stretch;
}

}  // namespace crescent::capture
