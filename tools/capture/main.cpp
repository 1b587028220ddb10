// crescent-capture: the show run at full speed on the headless platform, written to pictures,
// tables, sound and (optionally) video. See README.md.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "capture/capture_error.h"
#include "capture/capture_options.h"
#include "capture/capture_run.h"
#include "capture/clip.h"
#include "capture/interruption.h"
#include "capture/output_places.h"
#include "platform/time_units.h"

using namespace crescent::capture;

namespace {

// Prints one line to standard output. The division is done in double, so a show that ends between
// two seconds keeps its fraction, and the frame count appears only when a video was asked for.
void reportSummary(const CaptureOptions& options, const CaptureSummary& summary) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "crescent-capture: %d checkpoints, %.3f s of show, %lld samples of sound",
                  summary.checkpoints,
                  static_cast<double>(summary.endUnits) / crescent::platform::timerUnitsPerSecond,
                  static_cast<long long>(summary.samples));
    std::cout << line;
    if (options.video) std::cout << ", " << summary.frames << " frames of video";
    std::cout << '\n';
}

}  // namespace

// Exits with 0 on success, help or version, 2 for a bad argument or unusable output place, and 1
// for a failed capture.
int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    CaptureOptions options;
    ClipStretch clip;
    std::vector<std::filesystem::path> madeFolders;
    try {
        options = parseArguments(arguments);
        if (options.request == CaptureRequest::help) {
            std::cout << usage();
            return 0;
        }
        if (options.request == CaptureRequest::version) {
            std::cout << versionText();
            return 0;
        }
        clip = findClip(options);
        // Comes last in this block, so that help, version and rejected arguments return before any
        // folder is made.
        madeFolders = prepareOutputPlaces(options);
    } catch (const ArgumentError& error) {
        std::cerr << "crescent-capture: " << error.what() << '\n' << usage();
        return 2;
    }
    // From here a signal only sets a flag that the run has to look at.
    noteInterruptions();
    try {
        // Progress goes to standard error, apart from the summary, and is drawn as a bar only on a
        // terminal.
        const CaptureSummary summary =
            runCapture(options, &std::cerr,
                       ::isatty(STDERR_FILENO) ? ProgressStyle::bar : ProgressStyle::summary, clip);
        reportSummary(options, summary);
    } catch (const CaptureError& error) {
        // Must come before dieByInterruption, which does not return once a signal has been noted.
        removeMadeFolders(madeFolders);
        // An interrupted capture says nothing more: it ends as the signal would have ended it.
        dieByInterruption();
        std::cerr << "crescent-capture: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
