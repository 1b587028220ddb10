#include "capture/capture_run.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "backends/headless/headless_platform.h"
#include "capture/capture_error.h"
#include "capture/interruption.h"
#include "capture/pending_file.h"
#include "capture/picture_files.h"
#include "capture/scripted_run.h"
#include "capture/sound_file.h"
#include "capture/tsv_file.h"
#include "capture/video_recorder.h"
#include "devices/tone_engine.h"
#include "failure/run_failure.h"
#include "program/start_program.h"
#include "show/machine.h"
#include "show/show_observer.h"

namespace crescent::capture {

namespace {

namespace fs = std::filesystem;

// Watches the show: types the scripted keys, writes each checkpoint and every queued tone,
// and ends the program after the last repetition or the clip.
class CaptureObserver final : public ScriptedRun, public ToneObserver {
public:
    CaptureObserver(const CaptureOptions& options, headless::HeadlessPlatform& headless,
                    PendingFiles& outputs)
        : ScriptedRun(options, headless),
          outputs_(outputs),
          checkpoints_(outputs.add(options.outDir / "checkpoints.tsv"),
                       {"name", "polls", "random_state", "fan_base"}),
          tones_(outputs.add(options.outDir / "tones.tsv"), {"periods", "divisor"}) {}

    void beforePoll(const Machine& machine, std::int64_t poll) override {
        stopOnFailure();
        ScriptedRun::beforePoll(machine, poll);
    }

    void reached(const Machine& machine, Checkpoint checkpoint) override {
        guarded([&] { writeCheckpoint(machine, checkpointName(checkpoint)); });
        if (moment) moment(checkpoint);
        stopOnFailure();
        afterCheckpoint(checkpoint);
    }

    // A capture of a show that failed is not a capture of the show: the run reports it.
    void failed(std::string_view report) override {
        if (!failure_) failure_ = "the show failed: " + std::string(report);
    }

    void queued(const ToneEntry& entry) override {
        guarded([&] {
            tones_.row({std::to_string(entry.periods), std::to_string(entry.divisor)});
        });
    }

    // Runs `work` unless an output has already failed; keeps the first failure for the end.
    template <typename Work>
    void guarded(Work&& work) {
        if (failure_) return;
        try {
            work();
        } catch (const CaptureError& error) {
            failure_ = error.what();
        }
    }

    // Closes the tables; throws the first failure of the run, if any.
    void finish() {
        guarded([&] {
            checkpoints_.close();
            tones_.close();
        });
        if (failure_) throw CaptureError(*failure_);
    }

    int checkpointsWritten() const { return checkpointsWritten_; }

    // Told of every checkpoint the show reaches.
    std::function<void(Checkpoint)> moment;

private:
    void writeCheckpoint(const Machine& machine, std::string_view name) {
        // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
        std::string full = "r";
        full += std::to_string(repetition());
        full += '-';
        full += name;
        const Screen& screen = machine.screen;
        writeRawPicture(outputs_.add(options_.outDir / (full + ".raw")), screen.pixels,
                        screen.palette);
#if CRESCENT_CAPTURE_ENCODERS
        writePngPicture(outputs_.add(options_.outDir / (full + ".png")), screen.pixels,
                        screen.palette);
#endif
        checkpoints_.row({full, std::to_string(machine.polls), std::to_string(machine.random.value),
                          std::to_string(machine.show.fanBase)});
        ++checkpointsWritten_;
    }

    // An output has failed, or the capture was interrupted: nothing more is written, and the
    // show stops where it is.
    void stopOnFailure() {
        if (!failure_ && interrupted()) failure_ = "interrupted";
        if (failure_) endProgram();
    }

    PendingFiles& outputs_;
    TsvFile checkpoints_;
    TsvFile tones_;
    int checkpointsWritten_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace

CaptureSummary runCapture(const CaptureOptions& options, std::ostream* progress,
                          ProgressStyle style, const ClipStretch& clip) {
    headless::HeadlessPlatform headless;
    // Declared first, so that everything writing into the pending files is gone before a run
    // that fails removes them.
    PendingFiles outputs;
    CaptureObserver observer(options, headless, outputs);
    std::optional<VideoRecorder> video;
    if (options.video) {
        video.emplace(*options.video, outputs, headless,
                      ProgressTarget{progress, style, options.repetitions}, clip);
        headless.afterAdvance = [&](const platform::TimerTime& time) {
            observer.guarded([&] { video->advance(time); });
        };
        observer.moment = [&](Checkpoint checkpoint) { video->reached(checkpoint); };
    }
    startProgram(headless.platform(), &observer, &observer);
    headless.afterAdvance = nullptr;

    CaptureSummary summary;
    summary.endUnits = headless.time().units();
    observer.guarded([&] {
        // The video first: its encoder is still catching up, and its progress ends with it.
        if (video) {
            video->finish(summary.endUnits);
            summary.frames = video->frames();
        }
        summary.samples = writeSound(outputs.add(options.outDir / "sound.wav"),
                                     headless.speakerChanges(), summary.endUnits, clip.firstSample);
    });
    try {
        observer.finish();
    } catch (const CaptureError& error) {
        char stopped[64];
        std::snprintf(stopped, sizeof stopped, " (the run stopped at %.2f s of the show)",
                      headless.time().seconds());
        throw CaptureError(error.what() + std::string(stopped));
    }
    // Every output is complete: only now do they all take their names.
    if (interrupted()) throw CaptureError("interrupted");
    outputs.commit();
    summary.checkpoints = observer.checkpointsWritten();
    return summary;
}

}  // namespace crescent::capture
