// The real program on a desktop as people have one: an X server with a window manager
// (openbox) on a 1280x720 screen, acted on as a user would with xdotool and wmctrl. Started
// from a menu, minimized and moved to another desktop, its X connection lost, run as a
// background job of an interactive shell in tmux. Skipped where these tools are missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "desktop_child.h"
#include "x_display.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

constexpr int screenWidth = 1280;
constexpr int screenHeight = 720;

struct WindowSizeSeen {
    int width = 0;
    int height = 0;
};

const std::string creditLine = "Crescent, a graphics and sound show. Thanks for watching!";

// CPU time the process has used so far, user and system, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    // The name (field 2) is "(crescent)": no spaces.
    for (int i = 1; i < 14; ++i) stat >> field;
    long user = 0;
    long system = 0;
    stat >> user >> system;
    return user + system;
}

// Percent of one core the process uses over the next five seconds.
double cpuPercentOverFiveSeconds(pid_t pid) {
    const long before = cpuTicks(pid);
    std::this_thread::sleep_for(5s);
    return 100.0 * static_cast<double>(cpuTicks(pid) - before) /
           (5.0 * static_cast<double>(sysconf(_SC_CLK_TCK)));
}

class OnADesktop : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool :
             {"Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo", "xmessage", "xwd"}) {
            if (!installed(tool)) GTEST_SKIP() << "needs " << tool;
        }
        const auto [width, height] = screen();
        display_.emplace(width, height);
        if (display_->name().empty()) GTEST_SKIP() << "Xvfb did not start";
        windowManager_.emplace(display_->name());
        ASSERT_TRUE(windowManager_->ready()) << "openbox did not start";
    }

    // The screen's width and height.
    virtual std::pair<int, int> screen() const { return {screenWidth, screenHeight}; }

    // The program finds the display by its name alone, as it would on a desktop: no driver is
    // chosen for it. In a sanitizer build the X, D-Bus and GL libraries' allocations held to
    // the end would count as leaks.
    Environment environment() const {
        return {{"DISPLAY", display_->name()},
                {"SDL_VIDEODRIVER", std::nullopt},
                {"ASAN_OPTIONS", "detect_leaks=0"}};
    }

    // The environment above, with SDL's disk driver writing the sound to `soundFile`.
    Environment withSoundIn(const std::string& soundFile) const {
        Environment withSound = environment();
        withSound["SDL_AUDIODRIVER"] = "disk";
        withSound["SDL_DISKAUDIOFILE"] = soundFile;
        return withSound;
    }

    std::string x(const std::string& command) const { return onDisplay(display_->name(), command); }

    // The program's window, once shown and framed by the window manager; empty if it is not
    // within a while. (SDL may make the window anew for its renderer: the first one goes.)
    std::string awaitWindow(const std::string& title = "Crescent") const {
        for (const Clock::time_point end = after(20s); Clock::now() < end;) {
            for (const std::string& window : windowsTitled(display_->name(), title)) {
                if (frameOf(window)[2] > 0) return window;
            }
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    Rectangle insideOf(const std::string& window) const {
        return testing::insideOf(display_->name(), window);
    }
    std::array<int, 4> frameOf(const std::string& window) const {
        return testing::frameOf(display_->name(), window);
    }

    std::optional<Screenshot> screenshot() const {
        return takeScreenshot(display_->name(), screenshotPath());
    }

    std::optional<VirtualDisplay> display_;
    std::optional<WindowManager> windowManager_;
};

// Started as a desktop menu starts it (its own session, standard input on the null device),
// the show runs in a window that fits the screen, idles while nobody can see it, shows the
// picture again at once when it can be seen, and ends on Escape. One run, as it takes a while.
TEST_F(OnADesktop, AMenuStartRunsFitsTheScreenIdlesUnseenAndEndsOnEscape) {
    const std::string sound =
        ::testing::TempDir() + "crescent_world_" + std::to_string(getpid()) + ".raw";
    std::remove(sound.c_str());
    // Standard output a terminal, so that the bars are drawn on the picture.
    CrescentChild child(Input::nullDevice, Output::terminal, withSoundIn(sound));
    const std::string window = awaitWindow();
    ASSERT_FALSE(window.empty()) << child.errors();

    // 960x720 and its frame do not fit a 1280x720 screen: the largest 4:3 size that does.
    // The program asks for the size and then the place, so the window may be seen at its new
    // size in its old place for a moment: the test waits for both.
    std::array<int, 4> frame{};
    int steps = 0;
    Rectangle inside;
    const auto fitted = [&] {
        return frame[2] > 0 && inside.width == steps * 4 && inside.height == steps * 3 &&
               inside.x - frame[0] >= 0 && inside.y - frame[2] >= 0 &&
               inside.x + inside.width + frame[1] <= screenWidth &&
               inside.y + inside.height + frame[3] <= screenHeight;
    };
    for (const Clock::time_point end = after(5s); Clock::now() < end;) {
        frame = frameOf(window);
        steps = std::min((screenWidth - frame[0] - frame[1]) / 4,
                         (screenHeight - frame[2] - frame[3]) / 3);
        inside = insideOf(window);
        if (fitted()) break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_GE(frame[2], 1) << "the window manager gave the window no title bar";
    EXPECT_EQ(inside.width, steps * 4);
    EXPECT_EQ(inside.height, steps * 3);
    EXPECT_GE(inside.x - frame[0], 0);
    EXPECT_GE(inside.y - frame[2], 0);
    EXPECT_LE(inside.x + inside.width + frame[1], screenWidth);
    EXPECT_LE(inside.y + inside.height + frame[3], screenHeight);

    // The null device is no input: the show goes on to its bars. Looked for where the window
    // is at each moment, so that a late move cannot hide them.
    bool bars = false;
    for (const Clock::time_point end = after(openingTime); !bars && Clock::now() < end;) {
        const std::optional<Screenshot> shot = screenshot();
        bars = shot && showsBars(*shot, insideOf(window));
        if (!bars) child.readUntil("never printed", 0.25s);
    }
    ASSERT_TRUE(bars) << "no bars on the screen (the last screenshot is " << screenshotPath()
                      << "); " << child.errors();

    // Keys typed into the window skip the bars, the fan and the pictures: on to the chirps.
    x("xdotool key --window " + window + " x x x");
    ASSERT_TRUE(awaitChirps(child, sound, 120s)) << child.errors();
    const pid_t pid = child.pid();
    const double visible = cpuPercentOverFiveSeconds(pid);
    x("xdotool windowminimize --sync " + window);
    const double minimized = cpuPercentOverFiveSeconds(pid);
    x("wmctrl -ia " + window);
    x("wmctrl -n 2");
    x("wmctrl -ir " + window + " -t 1");
    const double otherDesktop = cpuPercentOverFiveSeconds(pid);
    std::printf(
        "CPU during the chirps, %% of one core: visible %.1f, minimized %.1f, "
        "on another desktop %.1f\n",
        visible, minimized, otherDesktop);
    // A window that spins while unseen takes a whole core; an idle one about a hundredth.
    EXPECT_LT(minimized, 25.0);
    EXPECT_LT(otherDesktop, 25.0);

    // Seen again, the picture is there at once (the server kept nothing of an unmapped window).
    x("wmctrl -ir " + window + " -t 0");
    x("wmctrl -s 0");
    x("wmctrl -ia " + window);
    bool shown = false;
    for (const Clock::time_point end = after(promptly); !shown && Clock::now() < end;) {
        const std::optional<Screenshot> shot = screenshot();
        shown = shot && showsAnything(*shot, insideOf(window));
    }
    EXPECT_TRUE(shown) << "the window came back black";

    x("xdotool key --window " + window + " Escape");
    EXPECT_EQ(child.waitForExit(promptly), 0) << child.errors();
    EXPECT_NE(child.output().find(creditLine), std::string::npos) << child.output();
    std::remove(sound.c_str());
}

// The largest 4:3 size, in steps of 4x3, that fits a screen of `width` x `height` with `frame`.
WindowSizeSeen fittedSize(int width, int height, const std::array<int, 4>& frame) {
    const int steps =
        std::min((width - frame[0] - frame[1]) / 4, (height - frame[2] - frame[3]) / 3);
    return {steps * 4, steps * 3};
}

struct ScreenCase {
    int width;
    int height;
    int multiple;  // of 320x240 the window opens at; 0 where the largest 4:3 that fits
};

void PrintTo(const ScreenCase& screen, std::ostream* out) {
    *out << screen.width << "x" << screen.height;
}

class ScreenSizes : public OnADesktop, public ::testing::WithParamInterface<ScreenCase> {
protected:
    std::pair<int, int> screen() const override { return {GetParam().width, GetParam().height}; }

    // The size the window should have with `frame` around it.
    WindowSizeSeen expected(const std::array<int, 4>& frame) const {
        if (GetParam().multiple == 0) return fittedSize(GetParam().width, GetParam().height, frame);
        return {GetParam().multiple * 320, GetParam().multiple * 240};
    }

    // Waits for the framed window to have its expected size, wholly on the screen with its
    // frame; says what it found when it does not.
    void expectFramedAndFitting(const std::string& window) const {
        std::array<int, 4> frame{};
        Rectangle inside;
        WindowSizeSeen wanted;
        const auto fits = [&] {
            return frame[2] > 0 && inside.width == wanted.width && inside.height == wanted.height &&
                   inside.x - frame[0] >= 0 && inside.y - frame[2] >= 0 &&
                   inside.x + inside.width + frame[1] <= GetParam().width &&
                   inside.y + inside.height + frame[3] <= GetParam().height;
        };
        for (const Clock::time_point end = after(5s); Clock::now() < end && !fits();) {
            std::this_thread::sleep_for(50ms);
            frame = frameOf(window);
            inside = insideOf(window);
            wanted = expected(frame);
        }
        EXPECT_TRUE(fits()) << inside.width << "x" << inside.height << " at " << inside.x << ","
                            << inside.y << " with a frame of " << frame[0] << "," << frame[1] << ","
                            << frame[2] << "," << frame[3] << "; wanted " << wanted.width << "x"
                            << wanted.height;
    }
};

// Opened in a window, at its size for the screen; opened in full screen, the whole screen, and
// Alt+Enter then gives the window the size and place a start in a window would have.
TEST_P(ScreenSizes, TheWindowOpensAtItsSizeAndAltEnterFromFullScreenGivesTheSame) {
    {
        CrescentChild child(Input::nullDevice, Output::terminal, environment());
        const std::string window = awaitWindow();
        ASSERT_FALSE(window.empty()) << child.errors();
        expectFramedAndFitting(window);
    }
    CrescentChild child(Input::nullDevice, Output::terminal, environment(), {"--fullscreen"});
    std::string window;
    for (const Clock::time_point end = after(20s); Clock::now() < end && window.empty();) {
        for (const std::string& found : windowsTitled(display_->name(), "Crescent")) {
            const Rectangle inside = insideOf(found);
            if (inside.width == GetParam().width && inside.height == GetParam().height) {
                window = found;
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(window.empty()) << "no window filled the screen; " << child.errors();
    x("xdotool key --window " + window + " alt+Return");
    expectFramedAndFitting(window);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizes,
                         // Two thirds of 1080 lines hold three times 240, of 2160 six times;
                         // 800x600 is too small for three times and a frame.
                         ::testing::Values(ScreenCase{800, 600, 0}, ScreenCase{1920, 1080, 3},
                                           ScreenCase{3840, 2160, 6}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The disk audio driver's samples from `from` on: whether any is not silent.
bool soundsFrom(const std::string& path, std::streamoff from, std::streamoff& end) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(from);
    bool sounding = false;
    std::int16_t sample = 0;
    while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) sounding |= sample != 0;
    file.clear();
    end = file.tellg();
    return sounding;
}

std::streamoff soundLength(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file.tellg();
}

// The Pause key during the chirps holds the show: the title says so, the picture stays and no
// tone sounds for three seconds; the next key ends the hold and is not the show's, so the chirps
// go on under the same sky rather than the show starting again.
TEST_F(OnADesktop, PauseHoldsTheShowAndTheNextKeyOnlyEndsTheHold) {
    const std::string sound =
        ::testing::TempDir() + "crescent_pause_" + std::to_string(getpid()) + ".raw";
    std::remove(sound.c_str());
    CrescentChild child(Input::nullDevice, Output::terminal, withSoundIn(sound));
    const std::string window = awaitWindow();
    ASSERT_FALSE(window.empty()) << child.errors();
    // Keys skip the bars, the fan and the pictures: on to the chirps.
    x("xdotool key --window " + window + " x x x");
    ASSERT_TRUE(awaitChirps(child, sound, 120s)) << child.errors();

    x("xdotool key --window " + window + " Pause");
    ASSERT_FALSE(awaitWindow("Crescent \\(paused\\)").empty()) << "the title does not say paused";
    // The tone that was sounding ends on its own: a chirp's tones last a few hundredths.
    std::this_thread::sleep_for(300ms);
    // The window's inside only: its title changes.
    const auto picture = [&] {
        return takeScreenshot(display_->name(), screenshotPath(), std::stoul(window));
    };
    const std::optional<Screenshot> before = picture();
    std::streamoff held = soundLength(sound);
    std::this_thread::sleep_for(3s);
    const std::optional<Screenshot> during = picture();
    std::streamoff heldEnd = 0;
    EXPECT_FALSE(soundsFrom(sound, held, heldEnd)) << "a tone sounded while held";
    EXPECT_GT(heldEnd - held, 48000) << "the sound device was not fed silence while held";
    ASSERT_TRUE(before && during);
    EXPECT_TRUE(before->pixels == during->pixels) << "the picture changed while held";

    x("xdotool key --window " + window + " a");
    EXPECT_FALSE(awaitWindow().empty()) << "the title still says paused";
    // The chirps go on: tones again within a second or two, the sky as it was.
    bool sounding = false;
    std::streamoff from = heldEnd;
    for (const Clock::time_point end = after(5s); !sounding && Clock::now() < end;) {
        std::this_thread::sleep_for(100ms);
        sounding = soundsFrom(sound, from, from);
    }
    EXPECT_TRUE(sounding) << "no tone after the hold";
    // A skip would be seen at the next pass's poll, well within two seconds: the show would
    // start again, its wait message over the sky and its palette ramps changing the colours.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(soundsFrom(sound, from, from)) << "the chirps did not go on";
    const std::optional<Screenshot> after = picture();
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->pixels == during->pixels)
        << "the key that ended the hold skipped the chirps";

    x("xdotool key --window " + window + " Escape");
    EXPECT_EQ(child.waitForExit(promptly), 0) << child.errors();
    EXPECT_NE(child.output().find(creditLine), std::string::npos) << child.output();
    std::remove(sound.c_str());
}

enum class Loss { windowKilled, windowDestroyed, serverGone };

struct LossCase {
    const char* name;
    Loss loss;
    std::string line;  // the start of the one line on standard error; DISPLAY follows "%s"
};

void PrintTo(const LossCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class LostConnection : public OnADesktop, public ::testing::WithParamInterface<LossCase> {};

// As a stop signal ends it: status 0, the terminal as it was, one line naming the cause.
TEST_P(LostConnection, EndsTheProgramWithTheTerminalRestored) {
    CrescentChild child(Input::terminal, Output::pipe, environment());
    const std::string window = awaitWindow();
    ASSERT_FALSE(window.empty()) << child.errors();
    ASSERT_TRUE(child.readUntil(waitMessage + bar, openingTime))
        << child.output().size() << " bytes; " << child.errors();
    std::string line = GetParam().line;
    if (const std::size_t at = line.find("%s"); at != std::string::npos) {
        line.replace(at, 2, display_->name());
    }
    switch (GetParam().loss) {
        case Loss::windowKilled:
            // What xkill does: the server closes the connection of the window's client.
            x("xdotool windowkill " + window);
            break;
        case Loss::windowDestroyed:
            // The window destroyed under the program: its next drawing is refused.
            x("xdotool windowclose " + window);
            break;
        case Loss::serverGone:
            windowManager_.reset();
            display_->stop();
            break;
    }
    EXPECT_EQ(child.waitForExit(promptly), 0) << child.errors();
    EXPECT_EQ(child.errors().substr(0, line.size()), line) << child.errors();
    EXPECT_EQ(std::count(child.errors().begin(), child.errors().end(), '\n'), 1) << child.errors();
    EXPECT_TRUE(sameSettings(child.settingsNow(), child.settingsBefore()));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LostConnection,
    ::testing::Values(
        LossCase{"WindowKilled", Loss::windowKilled,
                 "crescent: the connection to the display %s is broken (closed by the server)\n"},
        LossCase{"WindowDestroyed", Loss::windowDestroyed,
                 "crescent: the display refused a request (Bad"},
        LossCase{"ServerGone", Loss::serverGone,
                 "crescent: the connection to the display %s is broken (closed by the server)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An interactive shell in tmux, and `crescent &` typed into it, with `stty tostop` so that a
// background job's terminal output would stop it too. It runs, its window takes Escape, its
// credit line reaches the terminal, and the terminal's settings are the shell's throughout.
TEST_F(OnADesktop, ABackgroundJobIsNotStoppedAndLeavesTheTerminalAlone) {
    if (!installed("tmux")) GTEST_SKIP() << "needs tmux";
    const std::string dir = ::testing::TempDir() + "crescent_job_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
    const std::string tmux = "tmux -L crescent_" + std::to_string(getpid()) + " -f /dev/null ";
    ASSERT_EQ(
        std::system((tmux + "new-session -d -x 100 -y 30 'bash --norc --noprofile -i'").c_str()),
        0);
    const auto type = [&](const std::string& line) {
        std::system((tmux + "send-keys -l '" + line + "' && " + tmux + "send-keys Enter").c_str());
    };
    const auto file = [&](const std::string& name) {
        return commandOutput("cat " + dir + "/" + name + " 2>/dev/null");
    };
    const auto awaitFile = [&](const std::string& name) {
        for (const Clock::time_point end = after(10s); Clock::now() < end;) {
            if (!file(name).empty()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    type("stty tostop; stty -g > " + dir + "/before");
    type("DISPLAY=" + display_->name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
         CRESCENT_BINARY + " & echo $! > " + dir + "/pid");
    ASSERT_TRUE(awaitFile("pid"));
    const std::string pid = file("pid");
    const std::string window = awaitWindow();
    EXPECT_FALSE(window.empty()) << "no window: the job is "
                                 << commandOutput("ps -o stat= -p " + pid);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(commandOutput("ps -o stat= -p " + pid).find('T'), std::string::npos)
        << "the job was stopped";
    x("xdotool key --window " + window + " Escape");
    type("wait " + pid + "; echo $? > " + dir + "/status; stty -g > " + dir + "/after");
    EXPECT_TRUE(awaitFile("after"));
    EXPECT_EQ(file("status"), "0");
    EXPECT_EQ(file("after"), file("before"));
    EXPECT_NE(commandOutput(tmux + "capture-pane -p").find(creditLine), std::string::npos);
    std::system((tmux + "kill-server").c_str());
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
}  // namespace crescent::testing
