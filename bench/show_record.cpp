/*
 * Records the show on the headless platform for the benchmarks: the pictures at its checkpoints,
 * and a stretch of the fan's frames. Each recording fills a function-local static on the first
 * call, so that call bears the whole cost and later ones return the same object.
 */
#include "show_record.h"

#include "backends/headless/headless_platform.h"
#include "failure/run_failure.h"
#include "program/start_program.h"
#include "show/machine.h"
#include "show/scene_table.h"
#include "show_frames.h"

namespace crescent::bench {

void OneRepetition::reached(const Machine& machine, std::string_view checkpoint) {
    if (keep_ == Keep::pictures) {
        // The first picture under a name stays, even if the checkpoint is reached again.
        pictures_.try_emplace(std::string(checkpoint),
                              Picture{machine.screen.pixels, machine.screen.palette});
    }
    // Comes after the picture is stored, so the chirps' own checkpoint is kept too.
    if (checkpoint == checkpointName(Checkpoint::chirps)) endProgram();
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

const std::vector<OneRepetition::Picture>& fanFrames() {
    static const std::vector<OneRepetition::Picture> frames = [] {
        std::vector<OneRepetition::Picture> kept;
        testing::visitShowFrames("fan", 1, 70,
                                 [&](std::int64_t frame, const platform::PixelBytes& pixels,
                                     const platform::PaletteColours& palette) {
                                     // 700 / 70 = 10 s and 840 / 70 = 12 s: 140 frames, the last
                                     // being 839.
                                     if (frame >= 700 && frame < 840) {
                                         kept.push_back({pixels, palette});
                                     }
                                 });
        return kept;
    }();
    return frames;
}

}  // namespace crescent::bench
