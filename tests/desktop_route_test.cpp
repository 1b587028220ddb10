// Where the show's text goes, by what standard output is, with the real program on an X
// server of its own for each: a terminal, the null device and a socket without a terminal (as
// desktop menus start programs) are the console, so the wait message and the bars are drawn on
// the picture and the show keeps the capture tool's timeline; a file and a pipe are redirected
// and receive the text as bytes. Skipped where Xvfb or xwd is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture_testing.h"
#include "desktop_child.h"
#include "x_display.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

constexpr int sampleRate = 48000;

// Seconds from the start of the capture tool's sound to its first sound that is not silent:
// the chirps, on the show's own clock.
double captureChirpsStart() {
    const std::filesystem::path folder = capture::test_support::freshFolder("route");
    const capture::test_support::ToolRun run =
        capture::test_support::runTool({"--out", (folder / "out").string()}, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string wav = capture::test_support::readFile(folder / "out" / "sound.wav");
    const std::size_t data = wav.find("data");
    if (data == std::string::npos) return NAN;
    for (std::size_t at = data + 8; at + 1 < wav.size(); at += 2) {
        if (wav[at] != 0 || wav[at + 1] != 0) {
            return static_cast<double>((at - data - 8) / 2) / sampleRate;
        }
    }
    return NAN;
}

// Whether the disk audio driver's file holds a sample that is not silent from `from` on, which
// is moved past the samples read.
bool sounding(const std::string& path, std::streamoff& from) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(from);
    std::int16_t sample = 0;
    while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
        from += sizeof sample;
        if (sample != 0) return true;
    }
    return false;
}

struct RouteCase {
    const char* name;
    Output output;
    bool console;  // the text drawn on the picture, not written as bytes
};

struct RouteRun {
    RouteCase route;
    std::string sound;
    std::optional<VirtualDisplay> display;
    std::optional<CrescentChild> child;
    Clock::time_point opened{};  // when the window had opened
    std::optional<bool> barsAtOneSecond;
    std::optional<bool> anythingAtOneSecond;
    std::optional<double> chirpsAfter;  // s since the window had opened
};

const RouteCase routes[] = {
    {"terminal", Output::terminal, true}, {"null device", Output::nullDevice, true},
    {"socket", Output::socket, true},     {"file", Output::file, false},
    {"pipe", Output::pipe, false},
};

// Watches one run. The audio device opens the moment the window has opened, and the disk
// driver then makes its file: that moment, looked for without starting any process (which a
// loaded machine would delay), is the show's start on the wall clock. One second later the
// picture is taken: the bars are on their way on the console, while redirected bars cost the
// picture nothing and it is still black. Then the chirps' beginning is looked for.
void watch(RouteRun& run, std::ptrdiff_t index) {
    for (const Clock::time_point end = after(30s); Clock::now() < end;) {
        if (access(run.sound.c_str(), F_OK) == 0) {
            run.opened = Clock::now();
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    if (run.opened == Clock::time_point{}) return;
    const std::string& display = run.display->name();
    const std::vector<std::string> found = windowsTitled(display, "Crescent");
    if (found.empty()) return;
    std::this_thread::sleep_until(run.opened + 1s);
    const std::optional<Screenshot> shot =
        takeScreenshot(display, screenshotPath("_" + std::to_string(index)));
    const Rectangle inside = insideOf(display, found.back());
    if (!shot) return;
    run.barsAtOneSecond = showsBars(*shot, inside);
    run.anythingAtOneSecond = showsAnything(*shot, inside);
    std::streamoff heard = 0;
    for (const Clock::time_point end = after(240s); Clock::now() < end;) {
        if (sounding(run.sound, heard)) {
            run.chirpsAfter = std::chrono::duration<double>(Clock::now() - run.opened).count();
            return;
        }
        std::this_thread::sleep_for(2ms);
    }
}

// One run for each way, all at once on displays of their own: each takes a repetition's
// opening, fan, pictures and sky (about a minute and a half) to reach the chirps.
TEST(StandardOutput, IsTheConsoleUnlessAFileOrAPipeReadsIt) {
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xwd"}) {
        if (!installed(tool)) GTEST_SKIP() << "needs " << tool;
    }
    const double expectedChirps = captureChirpsStart();
    ASSERT_FALSE(std::isnan(expectedChirps));
    std::vector<RouteRun> runs(std::size(routes));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        RouteRun& run = runs[i];
        run.route = routes[i];
        run.sound = ::testing::TempDir() + "crescent_route_" + std::to_string(getpid()) + "_" +
                    std::to_string(i) + ".raw";
        std::remove(run.sound.c_str());
        run.display.emplace(1280, 960);
        ASSERT_FALSE(run.display->name().empty()) << "Xvfb did not start";
        // Started as a menu starts it: a session of its own, standard input the null device.
        const Environment environment{{"DISPLAY", run.display->name()},
                                      {"SDL_VIDEODRIVER", std::nullopt},
                                      {"SDL_AUDIODRIVER", "disk"},
                                      {"SDL_DISKAUDIOFILE", run.sound},
                                      {"ASAN_OPTIONS", "detect_leaks=0"}};
        run.child.emplace(Input::nullDevice, run.route.output, environment);
    }

    // Each run watched on a thread of its own, so that none waits for the others' looks.
    std::vector<std::thread> watchers;
    for (RouteRun& run : runs) {
        watchers.emplace_back([&run, index = &run - &runs[0]] { watch(run, index); });
    }
    for (std::thread& watcher : watchers) watcher.join();

    for (RouteRun& run : runs) {
        SCOPED_TRACE(run.route.name);
        run.child->signal(SIGTERM);
        EXPECT_EQ(run.child->waitForExit(promptly), 0) << run.child->errors();
        EXPECT_EQ(run.child->errors(), "");
        ASSERT_TRUE(run.barsAtOneSecond) << "no window";
        EXPECT_EQ(*run.barsAtOneSecond, run.route.console);
        if (!run.route.console) {
            EXPECT_FALSE(*run.anythingAtOneSecond);
        }
        ASSERT_TRUE(run.chirpsAfter) << "no chirps";
        std::printf("%-12s chirps %.3f s after the window opened, the capture tool's at %.3f s\n",
                    run.route.name, *run.chirpsAfter, expectedChirps);
        const std::string written =
            run.route.output == Output::file ? run.child->fileOutput() : run.child->output();
        // The capture tool draws the bars, as the console does: the redirected route is 0.84 s
        // shorter, the bars' drawing. On a loaded machine the window takes longer to open after
        // the show's clock has started, and the pace forgives only a quarter of a second of
        // that: the chirps then come up to about half a second early after the window opened,
        // never late. So a console run may be early by less than the bars' drawing, and a
        // redirected one is early by more.
        if (run.route.console) {
            EXPECT_GT(*run.chirpsAfter, expectedChirps - 0.7);
            EXPECT_LT(*run.chirpsAfter, expectedChirps + 0.4);
            EXPECT_EQ(written.find(bar), std::string::npos);
        } else {
            EXPECT_LT(*run.chirpsAfter, expectedChirps - 0.4);
            EXPECT_EQ(written, waitMessage + bars(barCount));
        }
        std::remove(run.sound.c_str());
    }
}

}  // namespace
}  // namespace crescent::testing
