// A window onto the show's progress for tools that record it; the show never depends on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "show/scene_table.h"

namespace crescent {

struct Machine;

class ShowObserver {
public:
    virtual ~ShowObserver() = default;
    // Just before key poll number `poll` (1-based, counted over the whole run). An observer
    // may put keys into the platform's queue here.
    virtual void beforePoll(const Machine& machine, std::int64_t poll) = 0;
    // A named moment of the show has been reached (scene_table.h). An observer may end the
    // program here with `endProgram()`.
    virtual void reached(const Machine& machine, Checkpoint checkpoint) = 0;
    // The show ended with a run-time failure, whose one-line report is `report`.
    virtual void failed(std::string_view report) { (void)report; }
};

}  // namespace crescent
