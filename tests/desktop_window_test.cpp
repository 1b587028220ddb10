// The real program's window on a real X server (Xvfb): the opening's gradient backdrop read back
// from screenshots in its exact colours, at 4:3 in any window size; keys pressed in the window;
// closing the window; the icon it offers the window manager. Skipped where Xvfb or xwd is
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "backdrop_colours.h"
#include "capture/picture_files.h"
#include "desktop_child.h"
#include "icon/moon_icon.h"
#include "x_display.h"

// Last: Xlib's macros (None, True, Bool...) would otherwise rewrite the headers above.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "x_connection.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

constexpr int screenWidth = 1280;
constexpr int screenHeight = 1024;

// Empty when the screenshot shows the backdrop filling `place`; otherwise what is wrong.
std::string checkBackdrop(const Screenshot& shot, const Rectangle& place) {
    std::ostringstream problem;
    // Rows 1 to 191 are not black: their extent down the middle gives the picture's height,
    // and across the middle row its width.
    const int middleX = place.x + place.width / 2;
    int firstY = -1;
    int lastY = -1;
    for (int y = 0; y < shot.height; ++y) {
        if (shot.black(middleX, y)) continue;
        if (firstY < 0) firstY = y;
        lastY = y;
    }
    if (firstY < 0) return "the screen is black";
    const int middleY = (firstY + lastY) / 2;
    int left = middleX;
    int right = middleX;
    while (left > 0 && !shot.black(left - 1, middleY)) --left;
    while (right + 1 < shot.width && !shot.black(right + 1, middleY)) ++right;
    const double width = right - left + 1;
    const double height = (lastY - firstY + 1) * 200.0 / 191.0;
    const double top = firstY - height / 200;
    if (std::abs(left - place.x) > 1 || std::abs(width - place.width) > 1 ||
        std::abs(top - place.y) > 2 || std::abs(height - place.height) > 3) {
        problem << "the picture is " << width << " x " << height << " at (" << left << ", " << top
                << "), not " << place.width << " x " << place.height << " at (" << place.x << ", "
                << place.y << ")";
        return problem.str();
    }
    // The middle of each row's band is exact: the final linear step blends only where two
    // source rows meet.
    for (int row = 0; row < 200; ++row) {
        const int y = static_cast<int>(top + (row + 0.5) * height / 200);
        for (const int x : {left + 2, left + static_cast<int>(width) / 2, right - 2}) {
            const Colour seen = shot.at(x, y);
            const Colour wanted = backdropRow(row);
            if (seen != wanted) {
                problem << "row " << row << " at (" << x << ", " << y << ") is " << seen << ", not "
                        << wanted;
                return problem.str();
            }
        }
    }
    return {};
}

// The test's own connection to the X server, to find, resize and close the program's window
// and to type into it as a window manager or the keyboard would.
class XClient : public XConnection {
public:
    using XConnection::XConnection;

    // The top-level window named `name`, waiting for it to appear.
    bool findWindow(const char* name, Seconds timeout) {
        for (const Clock::time_point end = after(timeout); Clock::now() < end;) {
            window_ = windowNamed(DefaultRootWindow(display_), name);
            if (window_ != 0) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void moveAndResize(const Rectangle& to) {
        XMoveResizeWindow(display_, window_, to.x, to.y, static_cast<unsigned>(to.width),
                          static_cast<unsigned>(to.height));
        XSync(display_, False);
    }

    // The size of the window's inside, its frame excluded.
    Rectangle size() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window_, &attributes);
        return {0, 0, attributes.width, attributes.height};
    }

    Window window() const { return window_; }

    // The window's property `name` of 32-bit numbers, waiting for it to be set; empty when
    // it is not.
    std::vector<unsigned long> numbers(const char* name, Seconds timeout) {
        const Atom property = XInternAtom(display_, name, False);
        for (const Clock::time_point end = after(timeout); Clock::now() < end;) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long left = 0;
            unsigned char* data = nullptr;
            std::vector<unsigned long> value;
            if (XGetWindowProperty(display_, window_, property, 0, 1L << 24, False, XA_CARDINAL,
                                   &type, &format, &count, &left, &data) == Success &&
                format == 32) {
                // Xlib hands 32-bit values over in longs.
                const auto* numbers = reinterpret_cast<const unsigned long*>(data);
                value.assign(numbers, numbers + count);
            }
            if (data != nullptr) XFree(data);
            if (!value.empty()) return value;
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    // What a window manager sends when the user clicks the window's close button.
    void askToClose() {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window_, False, NoEventMask, &event);
        XSync(display_, False);
    }

    // A press and release of the key with symbol `key`.
    void typeKey(KeySym key) {
        send(KeyPress, key, 0);
        send(KeyRelease, key, 0);
        XSync(display_, False);
    }

    // `key` pressed and released while the left Alt key is held down.
    void typeWithAlt(KeySym key) {
        send(KeyPress, XK_Alt_L, 0);
        send(KeyPress, key, Mod1Mask);
        send(KeyRelease, key, Mod1Mask);
        send(KeyRelease, XK_Alt_L, Mod1Mask);
        XSync(display_, False);
    }

private:
    void send(int type, KeySym key, unsigned modifiers) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display_;
        event.xkey.window = window_;
        event.xkey.root = DefaultRootWindow(display_);
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.state = modifiers;
        event.xkey.keycode = XKeysymToKeycode(display_, key);
        XSendEvent(display_, window_, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   &event);
    }

    Window windowNamed(Window parent, const char* name) {
        Window root = 0;
        Window grandparent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, parent, &root, &grandparent, &children, &count) == 0) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* title = nullptr;
            if (XFetchName(display_, children[i], &title) != 0 && title != nullptr) {
                if (std::string_view(title) == name) found = children[i];
                XFree(title);
            }
            if (found == 0) found = windowNamed(children[i], name);
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    Window window_ = 0;
};

const std::string waitMessage = "ONE MOMENT PLEASE...\r\n";
const std::string creditLine = "Crescent, a graphics and sound show. Thanks for watching!\r\n";

// The window opens at 960 x 720, centred on the screen, and the picture fills it.
constexpr Rectangle openingWindow{(screenWidth - 960) / 2, (screenHeight - 720) / 2, 960, 720};

class DesktopWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!installed("Xvfb") || !installed("xwd")) GTEST_SKIP() << "needs Xvfb and xwd";
        display_.emplace(screenWidth, screenHeight);
        if (display_->name().empty()) GTEST_SKIP() << "Xvfb did not start";
        x_.emplace(display_->name());
    }

    // In a sanitizer build the X, D-Bus and GL libraries' allocations held to the end of the
    // process would count as leaks and change the exit status; they are not the program's.
    Environment environment() const {
        Environment environment{{"DISPLAY", display_->name()},
                                {"SDL_VIDEODRIVER", "x11"},
                                {"ASAN_OPTIONS", "detect_leaks=0"}};
        if (!scaling_.empty()) environment["CRESCENT_SCALING"] = scaling_;
        return environment;
    }

    // Screenshots until one shows the backdrop filling `place`; what was wrong with the last
    // one otherwise.
    std::string awaitBackdrop(const Rectangle& place, unsigned long window = 0) {
        const std::string path = screenshotPath();
        std::string problem = "no screenshot";
        for (const Clock::time_point end = after(60s); !problem.empty() && Clock::now() < end;) {
            std::this_thread::sleep_for(250ms);
            const std::optional<Screenshot> shot = takeScreenshot(display_->name(), path, window);
            if (shot) problem = checkBackdrop(*shot, place);
        }
        return problem.empty() ? problem : problem + " (screenshot in " + path + ")";
    }

    // Starts the program with piped input and lets its first byte skip the bars: the
    // backdrop follows, and the fan's first key poll then waits for the next byte with the
    // backdrop on the screen.
    std::unique_ptr<CrescentChild> startAtBackdrop(const Arguments& arguments = {}) {
        auto child =
            std::make_unique<CrescentChild>(Input::pipe, Output::pipe, environment(), arguments);
        EXPECT_TRUE(child->readUntil(waitMessage, 120s)) << child->errors();
        child->send("x");
        EXPECT_TRUE(x_->findWindow("Crescent", 10s));
        return child;
    }

    std::optional<VirtualDisplay> display_;
    std::optional<XClient> x_;
    std::string scaling_;  // CRESCENT_SCALING; by the renderer when empty
};

// The picture looks the same whichever does the scaling: the CPU, as chosen for Mesa's OpenGL
// in software under Xvfb, or the GPU (here that same OpenGL) when asked for.
class DesktopWindowPicture : public DesktopWindow,
                             public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        scaling_ = GetParam();
        DesktopWindow::SetUp();
    }
};

INSTANTIATE_TEST_SUITE_P(Scaling, DesktopWindowPicture, ::testing::Values("", "gpu"),
                         [](const auto& info) {
                             return std::string(*info.param == '\0' ? "byRenderer" : info.param);
                         });

TEST_P(DesktopWindowPicture, ShowsTheBackdropInItsColoursAt4To3) {
    const auto child = startAtBackdrop();
    EXPECT_EQ(awaitBackdrop(openingWindow), "");
    child->closeInput();
    EXPECT_EQ(child->waitForExit(10s), 0) << child->errors();
}

TEST_P(DesktopWindowPicture, KeepsThePictureAt4To3WithBarsWhenResized) {
    const auto child = startAtBackdrop();
    ASSERT_EQ(awaitBackdrop(openingWindow), "");
    // Wider than 4:3: the picture keeps the window's height, with black bars left and right.
    x_->moveAndResize({40, 212, 1200, 600});
    EXPECT_EQ(awaitBackdrop({240, 212, 800, 600}), "");
    // Taller than 4:3: the picture keeps the window's width, with bars above and below.
    x_->moveAndResize({340, 112, 600, 800});
    EXPECT_EQ(awaitBackdrop({340, 287, 600, 450}), "");
    child->closeInput();
    EXPECT_EQ(child->waitForExit(10s), 0) << child->errors();
}

TEST_F(DesktopWindow, StartsInFullScreenWhenAskedAndAltEnterGoesBackToTheWindow) {
    for (const char* tool : {"openbox", "xmessage", "xdotool", "xprop"}) {
        if (!installed(tool)) GTEST_SKIP() << "needs " << tool;
    }
    const WindowManager manager(display_->name());
    ASSERT_TRUE(manager.ready());
    const auto child = startAtBackdrop({"--fullscreen"});
    // The whole screen: the picture fills its width at 4:3, with bars above and below.
    EXPECT_EQ(awaitBackdrop({0, (screenHeight - 960) / 2, screenWidth, 960}), "");
    x_->typeWithAlt(XK_Return);
    // Back in the window, at the size it opens at, the picture filling it: read from the
    // window itself, since the window manager's frame is on the screen around it.
    Rectangle window{};
    for (const Clock::time_point end = after(10s); Clock::now() < end;) {
        window = x_->size();
        if (window.width == 960 && window.height == 720) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(window.width, 960);
    EXPECT_EQ(window.height, 720);
    EXPECT_EQ(awaitBackdrop({0, 0, 960, 720}, x_->window()), "");
    child->closeInput();
    EXPECT_EQ(child->waitForExit(10s), 0) << child->errors();
}

TEST_F(DesktopWindow, TheCpusScalingShowsWhatTheGpusDoes) {
    // The first mirror picture's random lines and circles, drawn after the ramps, the bars,
    // the backdrop and the wipe, each shown row by row as they changed, in a window where both
    // steps blend across and down: scaled by the CPU (as chosen for Mesa's OpenGL in software)
    // and by that OpenGL itself, the window's every pixel is the same, give or take one level
    // where the GPU rounds a blend differently.
    const Rectangle resized{100, 100, 1003, 701};
    const std::string path = screenshotPath("_settled");
    std::vector<Screenshot> shots;
    for (const char* scaling : {"", "gpu"}) {
        scaling_ = scaling;
        const auto child = startAtBackdrop();
        x_->moveAndResize(resized);
        ASSERT_EQ(awaitBackdrop({100 + (1003 - 934) / 2, 100, 934, 701}), "");
        // The next byte skips the fan; the first copy's key poll then waits for another, with
        // the picture drawn. It is taken when three screenshots in a row agree.
        child->send("x");
        std::optional<Screenshot> steady;
        int agreeing = 0;
        for (const Clock::time_point end = after(60s); agreeing < 3 && Clock::now() < end;) {
            std::this_thread::sleep_for(400ms);
            std::optional<Screenshot> shot = takeScreenshot(display_->name(), path);
            agreeing = shot && steady && shot->pixels == steady->pixels ? agreeing + 1 : 1;
            steady = std::move(shot);
        }
        ASSERT_EQ(agreeing, 3) << "the picture did not settle (scaling \"" << scaling << "\")";
        shots.push_back(*steady);
        child->closeInput();
        EXPECT_EQ(child->waitForExit(10s), 0) << child->errors();
    }
    int differing = 0;
    int largest = 0;
    int lit = 0;
    for (int y = resized.y; y < resized.y + resized.height; ++y) {
        for (int x = resized.x; x < resized.x + resized.width; ++x) {
            const Colour cpu = shots[0].at(x, y);
            const Colour gpu = shots[1].at(x, y);
            const int difference =
                std::max({std::abs(cpu.red - gpu.red), std::abs(cpu.green - gpu.green),
                          std::abs(cpu.blue - gpu.blue)});
            differing += difference != 0 ? 1 : 0;
            largest = std::max(largest, difference);
            lit += shots[0].black(x, y) ? 0 : 1;
        }
    }
    EXPECT_GT(lit, 10'000) << "the picture should show its lines and circles";
    EXPECT_LE(largest, 1) << differing << " pixels differ";
}

// The icon as _NET_WM_ICON holds it: each size's width and height, then its pixels row by row
// as 0xAARRGGBB.
struct WindowIcon {
    int size = 0;
    std::vector<std::uint32_t> pixels;
};

std::vector<WindowIcon> windowIcons(const std::vector<unsigned long>& value) {
    std::vector<WindowIcon> icons;
    for (std::size_t at = 0; at + 2 <= value.size();) {
        const auto width = static_cast<std::size_t>(value[at]);
        const auto height = static_cast<std::size_t>(value[at + 1]);
        at += 2;
        if (width != height || value.size() - at < width * height) break;
        icons.push_back({static_cast<int>(width),
                         {value.begin() + static_cast<long>(at),
                          value.begin() + static_cast<long>(at + width * height)}});
        at += width * height;
    }
    return icons;
}

TEST_F(DesktopWindow, OffersTheWindowManagerTheMoonInEveryInstalledIconSize) {
    for (const char* tool : {"openbox", "xmessage", "xdotool", "xprop"}) {
        if (!installed(tool)) GTEST_SKIP() << "needs " << tool;
    }
    const WindowManager manager(display_->name());
    ASSERT_TRUE(manager.ready());
    const auto child = startAtBackdrop();
    const std::vector<WindowIcon> icons = windowIcons(x_->numbers("_NET_WM_ICON", 10s));
    // What the icon tool makes of the show's moon and night sky at each size.
    const std::string pictures = CRESCENT_MOON_PICTURES;
    const capture::RawPicture moon = capture::readRawPicture(pictures + "/r1-moon.raw");
    const capture::RawPicture sky = capture::readRawPicture(pictures + "/r1-sky.raw");
    const icon::MoonCutout cutout = icon::cutOutMoon(moon.pixels, sky.pixels, sky.palette);
    std::vector<int> sizes;
    for (const WindowIcon& icon : icons) sizes.push_back(icon.size);
    EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64, 128, 256}));
    for (const WindowIcon& icon : icons) {
        SCOPED_TRACE(icon.size);
        const std::vector<std::uint8_t> rgba = icon::moonIcon(cutout, icon.size);
        const auto last = static_cast<std::size_t>(icon.size - 1);
        for (const std::size_t corner :
             {std::size_t{0}, last, last * icon.size, last * icon.size + last}) {
            EXPECT_EQ(icon.pixels[corner], 0u) << "a corner is not transparent";
        }
        int differing = 0;
        std::size_t first = 0;
        // The box of the opaque pixels: the moon's.
        int left = icon.size, right = -1, top = icon.size, bottom = -1;
        for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
            const std::uint32_t wanted = std::uint32_t{rgba[i * 4 + 3]} << 24 |
                                         std::uint32_t{rgba[i * 4]} << 16 |
                                         std::uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2];
            if (icon.pixels[i] != wanted && differing++ == 0) first = i;
            const std::uint32_t alpha = icon.pixels[i] >> 24;
            EXPECT_TRUE(alpha == 0 || alpha == 255) << "a blended edge at pixel " << i;
            if (alpha == 0) continue;
            const int x = static_cast<int>(i) % icon.size;
            const int y = static_cast<int>(i) / icon.size;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        EXPECT_EQ(differing, 0) << "pixels differ from the icon tool's, the first at ("
                                << first % icon.size << ", " << first / icon.size << ")";
        // The moon is centred, and its box's larger side (its height, in the screen's tall
        // pixels) fills seven eighths of the square, give or take a pixel where it is cut.
        EXPECT_LE(std::abs(left - (icon.size - 1 - right)), 1);
        EXPECT_LE(std::abs(top - (icon.size - 1 - bottom)), 1);
        EXPECT_NEAR(bottom - top + 1, icon.size * 7.0 / 8, 1.0);
        EXPECT_LT(right - left, bottom - top);
    }
    child->closeInput();
    EXPECT_EQ(child->waitForExit(10s), 0) << child->errors();
}

TEST_F(DesktopWindow, ClosingTheWindowTakesTheExitPath) {
    const auto child = startAtBackdrop();
    ASSERT_EQ(awaitBackdrop(openingWindow), "");
    x_->askToClose();
    EXPECT_EQ(child->waitForExit(10s), 0) << child->errors();
    EXPECT_EQ(child->output(), waitMessage + creditLine);
}

TEST_F(DesktopWindow, KeysPressedInTheWindowSkipAndEscapeEnds) {
    // Standard input a terminal: the keys come from the window.
    CrescentChild child(Input::terminal, Output::pipe, environment());
    ASSERT_TRUE(child.readUntil(waitMessage, 120s)) << child.errors();
    ASSERT_TRUE(x_->findWindow("Crescent", 10s));
    // Any key cuts the bars short; Escape, at the fan's first poll, ends the show.
    x_->typeKey(XK_x);
    x_->typeKey(XK_Escape);
    EXPECT_EQ(child.waitForExit(60s), 0) << child.errors();
    const std::string& output = child.output();
    const std::string bar = std::string(39, '\xDB') + "\r\n";
    ASSERT_GE(output.size(), waitMessage.size() + creditLine.size());
    const std::size_t barBytes = output.size() - waitMessage.size() - creditLine.size();
    EXPECT_EQ(barBytes % bar.size(), 0u);
    EXPECT_LT(barBytes / bar.size(), 191u) << "the bars were not cut short";
    std::string bars;
    for (std::size_t i = 0; i < barBytes / bar.size(); ++i) bars += bar;
    EXPECT_EQ(output, waitMessage + bars + creditLine);
}

}  // namespace
}  // namespace crescent::testing
