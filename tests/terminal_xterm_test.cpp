// crescent --terminal in xterm as a VT340 under Xvfb: the terminal answers that it draws
// sixel, and the picture comes in pixels, scaled by whole numbers, in the colours of the
// capture tool's picture at the same moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "captured_picture.h"
#include "x_display.h"

namespace crescent::terminal {
namespace {

using namespace std::chrono_literals;
using testing::Colour;
using testing::Screenshot;

// The terminal's background, a colour the backdrop does not have, to find the picture by.
constexpr Colour background{16, 32, 48};

// xterm on `display`, 100 x 40 cells at the top left, running the show.
class Xterm {
public:
    explicit Xterm(const std::string& display) {
        pid_ = fork();
        if (pid_ != 0) return;
        setenv("DISPLAY", display.c_str(), 1);
        // A VT340 has 16 colour registers unless told otherwise; the picture has 256 colours.
        execlp("xterm", "xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256", "-fa",
               "DejaVu Sans Mono", "-fs", "10", "-geometry", "100x40+0+0", "-bg", "#102030", "-e",
               CRESCENT_BINARY, "--terminal", "--mute", static_cast<char*>(nullptr));
        _exit(127);
    }
    ~Xterm() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Xterm(const Xterm&) = delete;
    Xterm& operator=(const Xterm&) = delete;

private:
    pid_t pid_ = -1;
};

struct Box {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive; right < left: empty
    int bottom = -1;
};

// The box around the pixels that `inside` holds for, within `within`.
template <typename Condition>
Box boxOf(const Screenshot& shot, const Box& within, Condition inside) {
    Box box{shot.width, shot.height, -1, -1};
    for (int y = within.top; y <= within.bottom; ++y) {
        for (int x = within.left; x <= within.right; ++x) {
            if (!inside(shot.at(x, y))) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Sixel colours are percentages, 101 levels for a component's 64: a component comes back
// within 2 of its widened value.
bool near(const Colour& a, const Colour& b) {
    return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 &&
           std::abs(a.blue - b.blue) <= 2;
}

// What differs between the screenshot and the backdrop, where the fan never draws: empty when
// the picture is the backdrop, each pixel `scaleX` x `scaleY` screen pixels, across and down
// by the same whole numbers as the layout's rule (the one down nearest 1.2 times across).
std::string differences(const Screenshot& shot, const testing::CapturedPicture& backdrop) {
    const Box terminal = boxOf(shot, {0, 0, shot.width - 1, shot.height - 1},
                               [](const Colour& c) { return c == background; });
    if (terminal.right < terminal.left) return "no terminal on the screen";
    const Box picture = boxOf(shot, terminal, [](const Colour& c) { return c != background; });
    const int width = picture.right - picture.left + 1;
    const int height = picture.bottom - picture.top + 1;
    const int scaleX = width / 320;
    const int scaleY = height / 200;
    std::ostringstream text;
    if (scaleX < 1 || width != 320 * scaleX || height != 200 * scaleY ||
        scaleY != (6 * scaleX + 2) / 5) {
        text << "a picture of " << width << " x " << height;
        return text.str();
    }
    int count = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (testing::fanReaches(x, y)) continue;
            const Colour shown = shot.at(picture.left + x * scaleX + scaleX / 2,
                                         picture.top + y * scaleY + scaleY / 2);
            if (near(shown, backdrop.at(x, y))) continue;
            if (++count <= 5) {
                text << "(" << x << ", " << y << ") is " << shown << " where " << backdrop.at(x, y)
                     << " was expected\n";
            }
        }
    }
    if (count > 0) text << count << " pixels differ";
    return text.str();
}

TEST(TerminalInXterm, ASixelTerminalShowsTheCapturedPictureInPixels) {
    if (!testing::installed("xterm") || !testing::installed("Xvfb"))
        GTEST_SKIP() << "xterm or Xvfb is not installed";
    const std::optional<testing::CapturedPicture> backdrop =
        testing::capturedBackdrop(testing::Bars::shown);
    ASSERT_TRUE(backdrop) << "the capture tool wrote no backdrop";
    testing::VirtualDisplay display(1024, 768);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const Xterm xterm(display.name());
    const std::string path = testing::screenshotPath();
    // The bars take about five seconds; the backdrop stays, where the fan does not draw, for
    // ten more.
    std::string last = "no screenshot";
    for (const auto end = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(200ms)) {
        const std::optional<Screenshot> shot = testing::takeScreenshot(display.name(), path);
        if (!shot) continue;
        const std::string found = differences(*shot, *backdrop);
        if (found.empty()) return;
        last = found;
    }
    ADD_FAILURE() << "the picture was never the backdrop; at last: " << last;
}

}  // namespace
}  // namespace crescent::terminal
