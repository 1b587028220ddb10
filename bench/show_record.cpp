/*
 * Plays the show on the headless platform and keeps copies of its screen. An observer copies
 * pixels and palette at the checkpoints and ends the run at the last one. The recording and the
 * fan's frames are each made on first use, then shared.
 */
#include "show_record.h"

#include "backends/headless/headless_platform.h"
#include "capture/show_timetable.h"
#include "failure/run_failure.h"
#include "program/start_program.h"
#include "show/machine.h"
#include "show/scene_table.h"
#include "show_frames.h"

namespace crescent::bench {

void OneRepetition::reached(const Machine& machine, Checkpoint checkpoint) {
    if (keep_ == Keep::pictures) {
        // A checkpoint reached again keeps its first picture, since `try_emplace` leaves an
        // existing entry alone.
        pictures_.try_emplace(checkpoint, Picture{machine.screen.pixels, machine.screen.palette});
    }
    // Comes after the store, so that the last checkpoint's picture is kept too.
    if (checkpoint == lastCheckpoint) endProgram();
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
        const capture::ShowTimetable& timetable = capture::showTimetable();
        const double middle =
            (timetable.at(Checkpoint::backdrop) + timetable.at(Checkpoint::fan)) / 2;
        // One second before the middle, as a frame number: a middle of 10 s gives 630, so frames
        // 630 to 769 are kept.
        const auto first = static_cast<std::int64_t>((middle - 1) * 70);
        testing::visitShowFrames(Checkpoint::fan, 1, 70,
                                 [&](std::int64_t frame, const platform::PixelBytes& pixels,
                                     const platform::PaletteColours& palette) {
                                     if (frame >= first && frame < first + 140) {
                                         kept.push_back({pixels, palette});
                                     }
                                 });
        return kept;
    }();
    return frames;
}

}  // namespace crescent::bench
