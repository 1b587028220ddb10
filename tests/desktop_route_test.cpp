// Where the show's text goes, by what standard output is, with the real program on an X
// server of its own for each: a terminal, the null device and a socket without a terminal (as
// desktop menus start programs) are the console, so the wait message and the bars are drawn on
// the picture and the show keeps the capture tool's timeline; a file and a pipe are redirected
// and receive the text as bytes. The timeline is judged by the program's own record: its show
// time exactly, the wall clock loosely. Skipped where Xvfb or xwd is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture_testing.h"
#include "desktop_child.h"
#include "platform/time_units.h"
#include "sound_record.h"
#include "x_display.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

constexpr int sampleRate = 48000;

// The engine period at which the capture tool's sound first sounds: the chirps' first tick, on
// the show's own clock. A tone's first sample is already heard.
std::int64_t captureChirpsPeriod() {
    const std::filesystem::path folder = capture::test_support::freshFolder("route");
    const capture::test_support::ToolRun run =
        capture::test_support::runTool({"--out", (folder / "out").string()}, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string wav = capture::test_support::readFile(folder / "out" / "sound.wav");
    const std::size_t data = wav.find("data");
    if (data == std::string::npos) return -1;
    for (std::size_t at = data + 8; at + 1 < wav.size(); at += 2) {
        if (wav[at] != 0 || wav[at + 1] != 0) {
            const auto sample = static_cast<std::int64_t>((at - data - 8) / 2);
            std::int64_t period = 0;
            while (platform::firstSampleOfPeriod(period, sampleRate) < sample) ++period;
            return period;
        }
    }
    return -1;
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
    std::string record;
    std::optional<VirtualDisplay> display;
    std::optional<CrescentChild> child;
    Clock::time_point shown{};  // when the first picture was on screen, as the record says
    std::optional<bool> barsAtOneSecond;
    std::optional<bool> anythingAtOneSecond;
    std::optional<double> chirpsAfter;  // s since the first picture, when the test heard them
};

const RouteCase routes[] = {
    {"terminal", Output::terminal, true}, {"null device", Output::nullDevice, true},
    {"socket", Output::socket, true},     {"file", Output::file, false},
    {"pipe", Output::pipe, false},
};

// Watches one run. The program's record says when its first picture was on screen: one
// second later the picture is taken, the bars on their way on the console, while redirected
// bars cost the picture nothing and it is still black. Then the chirps' beginning is looked
// for in the disk driver's file.
void watch(RouteRun& run, std::ptrdiff_t index) {
    for (const Clock::time_point end = after(60s); Clock::now() < end;) {
        if (const Record record = readRecord(run.record); record.shownSteady) {
            run.shown = Clock::time_point(std::chrono::nanoseconds(*record.shownSteady));
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    if (run.shown == Clock::time_point{}) return;
    const std::string& display = run.display->name();
    const std::vector<std::string> found = windowsTitled(display, "Crescent");
    if (found.empty()) return;
    std::this_thread::sleep_until(run.shown + 1s);
    const std::optional<Screenshot> shot =
        takeScreenshot(display, screenshotPath("_" + std::to_string(index)));
    const Rectangle inside = insideOf(display, found.back());
    if (!shot) return;
    run.barsAtOneSecond = showsBars(*shot, inside);
    run.anythingAtOneSecond = showsAnything(*shot, inside);
    std::streamoff heard = 0;
    for (const Clock::time_point end = after(240s); Clock::now() < end;) {
        if (sounding(run.sound, heard)) {
            run.chirpsAfter = std::chrono::duration<double>(Clock::now() - run.shown).count();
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
    const std::int64_t captureChirps = captureChirpsPeriod();
    ASSERT_GE(captureChirps, 0);
    std::vector<RouteRun> runs(std::size(routes));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        RouteRun& run = runs[i];
        run.route = routes[i];
        run.sound = ::testing::TempDir() + "crescent_route_" + std::to_string(getpid()) + "_" +
                    std::to_string(i) + ".raw";
        run.record = run.sound + ".record";
        std::remove(run.sound.c_str());
        std::remove(run.record.c_str());
        run.display.emplace(1280, 960);
        ASSERT_FALSE(run.display->name().empty()) << "Xvfb did not start";
        // Started as a menu starts it: a session of its own, standard input the null device.
        const Environment environment{
            {"DISPLAY", run.display->name()}, {"SDL_VIDEODRIVER", std::nullopt},
            {"SDL_AUDIODRIVER", "disk"},      {"SDL_DISKAUDIOFILE", run.sound},
            {"CRESCENT_RECORD", run.record},  {"ASAN_OPTIONS", "detect_leaks=0"}};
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
        const Record record = readRecord(run.record);
        ASSERT_FALSE(record.tones.empty());
        ASSERT_TRUE(record.shownShowTime);
        // On the show's clock the chirps begin where the capture tool's do, once the arrears
        // a loaded machine made the show let go are counted: to the engine period.
        const std::int64_t chirps = record.tones.front().change.period;
        const std::int64_t forgiven = record.forgivenBefore(platform::startOfPeriod(chirps));
        const std::int64_t expected =
            platform::periodAt(platform::startOfPeriod(captureChirps) + forgiven);
        const double chirpsSeconds =
            static_cast<double>(platform::startOfPeriod(chirps) - *record.shownShowTime) / 1e9;
        std::printf(
            "%-12s chirps at period %lld (the capture's %lld, %.3f s let go); heard "
            "%.3f s after the first picture, due %.3f s after it\n",
            run.route.name, static_cast<long long>(chirps), static_cast<long long>(captureChirps),
            static_cast<double>(forgiven) / 1e9, *run.chirpsAfter, chirpsSeconds);
        const std::string written =
            run.route.output == Output::file ? run.child->fileOutput() : run.child->output();
        if (run.route.console) {
            EXPECT_NEAR(static_cast<double>(chirps), static_cast<double>(expected), 1.0);
            EXPECT_EQ(written.find(bar), std::string::npos);
        } else {
            // Redirected, the bars cost the show's time nothing: the chirps come 0.84 s sooner.
            EXPECT_LT(platform::startOfPeriod(chirps),
                      platform::startOfPeriod(expected) - 400'000'000);
            EXPECT_EQ(written, waitMessage + bars(barCount));
        }
        // On the wall clock, loosely: the show never runs ahead of it, and its sound follows
        // within the arrears it keeps, the sound's latency and however late this test looks.
        EXPECT_GT(*run.chirpsAfter, chirpsSeconds);
        EXPECT_LT(*run.chirpsAfter, chirpsSeconds + 2);
        std::remove(run.record.c_str());
        std::remove(run.sound.c_str());
    }
}

}  // namespace
}  // namespace crescent::testing
