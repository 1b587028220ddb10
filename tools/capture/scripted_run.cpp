#include "capture/scripted_run.h"

#include "capture/checkpoint_names.h"
#include "failure/run_failure.h"

namespace crescent::capture {

void ScriptedRun::beforePoll(const Machine&, std::int64_t poll) {
    // Every poll takes the one entry typed before it, so the queue is empty at the others.
    if (const auto key = options_.keys.find(poll); key != options_.keys.end()) {
        headless_.typeKey(key->second);
    }
}

void ScriptedRun::afterCheckpoint(std::string_view name) {
    if (options_.until && options_.until->repetition == repetition() &&
        checkpointNames()[options_.until->scene] == name) {
        endProgram();
    }
    // A repetition ends with its chirps, whether they ran out or a key cut them short.
    const bool repetitionEnded = name == checkpointName(Checkpoint::chirps);
    if (repetitionEnded && ++repetitionsEnded_ == options_.repetitions) endProgram();
}

}  // namespace crescent::capture
