#include "capture/scripted_run.h"

#include "failure/run_failure.h"

namespace crescent::capture {

void ScriptedRun::beforePoll(const Machine&, std::int64_t poll) {
    // Every poll takes the one entry typed before it, so the queue is empty at the others.
    if (const auto key = options_.keys.find(poll); key != options_.keys.end()) {
        headless_.typeKey(key->second);
    }
}

void ScriptedRun::afterCheckpoint(Checkpoint checkpoint) {
    if (options_.until && *options_.until == SceneMark{repetition(), checkpoint}) endProgram();
    if (checkpoint == lastCheckpoint && ++repetitionsEnded_ == options_.repetitions) endProgram();
}

}  // namespace crescent::capture
