/*
 * Plays the show on a headless platform while an observer notes the clock at each checkpoint, and
 * keeps the noted times for later callers.
 */
#include "capture/show_timetable.h"

#include "backends/headless/headless_platform.h"
#include "failure/run_failure.h"
#include "program/start_program.h"
#include "show/show_observer.h"

namespace crescent::capture {

namespace {

class TimetableRecorder final : public ShowObserver {
public:
    explicit TimetableRecorder(const headless::HeadlessPlatform& headless) : headless_(headless) {}

    // No key is typed here, so none can shorten the measured times.
    void beforePoll(const Machine&, std::int64_t) override {}
    void reached(const Machine&, Checkpoint checkpoint) override {
        timetable.seconds[static_cast<std::size_t>(checkpoint)] = headless_.time().seconds();
        // Comes after the store, since repetitionSeconds() reads the last checkpoint's entry.
        if (checkpoint == lastCheckpoint) endProgram();
    }

    ShowTimetable timetable;

private:
    const headless::HeadlessPlatform& headless_;
};

}  // namespace

const ShowTimetable& showTimetable() {
    // Concurrent first callers wait for one measurement; if it throws, the next call measures
    // again.
    static const ShowTimetable measured = [] {
        headless::HeadlessPlatform headless;
        TimetableRecorder recorder(headless);
        startProgram(headless.platform(), &recorder);
        return recorder.timetable;
    }();
    return measured;
}

}  // namespace crescent::capture
