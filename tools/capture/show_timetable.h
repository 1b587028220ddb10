// When a repetition of the show reaches each of its checkpoints, as one headless run without
// keys measures it: the one place the capture's progress, the tests and the benchmarks learn
// the show's timeline from, so that a scene added or lengthened moves it for all of them.
#pragma once

#include <array>

#include "show/scene_table.h"

namespace crescent::capture {

struct ShowTimetable {
    // Seconds of show from the start of a repetition to each checkpoint, in the table's order.
    std::array<double, checkpointRows.size()> seconds{};

    double at(Checkpoint checkpoint) const { return seconds[static_cast<std::size_t>(checkpoint)]; }
    // A whole repetition: the next one starts where its last checkpoint is reached.
    double repetitionSeconds() const { return at(lastCheckpoint); }
};

// The first repetition without keys, run once (a fraction of a second) and kept. Later
// repetitions draw other random pictures, but only the chirps' random rests change their
// length, by a few seconds at most.
const ShowTimetable& showTimetable();

}  // namespace crescent::capture
