#include "show_record.h"

#include "failure/run_failure.h"
#include "platform/headless/headless_platform.h"
#include "program/start_program.h"
#include "show/machine.h"

namespace crescent::bench {

void OneRepetition::reached(const Machine& machine, std::string_view checkpoint) {
    if (keep_ == Keep::pictures) {
        pictures_.try_emplace(std::string(checkpoint),
                              Picture{machine.screen.pixels, machine.screen.palette});
    }
    if (checkpoint == "chirps") endProgram();
}

const OneRepetition& recordedShow() {
    static const OneRepetition show = [] {
        OneRepetition recording(OneRepetition::Keep::pictures);
        headless::HeadlessPlatform headless;
        startProgram(headless.platform(), &recording);
        return recording;
    }();
    return show;
}

}  // namespace crescent::bench
