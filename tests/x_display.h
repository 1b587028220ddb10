// X servers for the desktop's tests: Xvfb, a window manager on it, and screenshots of it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace crescent::testing {

// Where the running test keeps its screenshots, the last one left for a look.
inline std::string screenshotPath(const std::string& suffix = {}) {
    // A parameterised test's name holds a slash.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return ::testing::TempDir() + "crescent_" + name + suffix + ".xwd";
}

inline bool installed(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// An X server of its own, on the first free display number, with a black root window of
// `width` x `height` pixels.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height) {
        int numberPipe[2];
        pipe(numberPipe);
        pid_ = fork();
        if (pid_ == 0) {
            const std::string fd = std::to_string(numberPipe[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-br", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(numberPipe[1]);
        std::string number;
        char c = 0;
        while (read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
        close(numberPipe[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Empty when the server did not start.
    const std::string& name() const { return name_; }

    // Shuts the server down, as at the end of a desktop session.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;
    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool black(int x, int y) const {
        const Colour c = at(x, y);
        return c.red == 0 && c.green == 0 && c.blue == 0;
    }
};

inline std::uint32_t bigEndianWord(const std::vector<unsigned char>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The whole screen through xwd, whose file is a big-endian header (25 words), the window name,
// the colour map, then rows of pixels in the server's byte order. With `window`, only that
// window's inside.
inline std::optional<Screenshot> takeScreenshot(const std::string& display, const std::string& path,
                                                unsigned long window = 0) {
    const std::string source = window == 0 ? "-root" : "-id " + std::to_string(window);
    const std::string command = "xwd " + source + " -silent -display " + display + " > " + path;
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    if (bytes.size() < 100) return std::nullopt;
    const auto word = [&](int index) {
        return bigEndianWord(bytes, static_cast<std::size_t>(index) * 4);
    };
    const std::uint32_t headerSize = word(0), width = word(4), height = word(5);
    const std::uint32_t byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12);
    const std::array<std::uint32_t, 3> masks{word(14), word(15), word(16)};
    const std::uint32_t colours = word(19);
    const std::size_t data = headerSize + colours * 12;
    const std::uint32_t bytesPerPixel = bitsPerPixel / 8;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) ||
        bytes.size() < data + std::size_t{height} * bytesPerLine) {
        return std::nullopt;
    }
    Screenshot shot{static_cast<int>(width), static_cast<int>(height), {}};
    shot.pixels.reserve(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = data + std::size_t{y} * bytesPerLine + x * bytesPerPixel;
            std::uint32_t value = 0;
            for (std::uint32_t i = 0; i < bytesPerPixel; ++i) {
                const std::uint32_t byte = bytes[at + (byteOrder == 0 ? i : bytesPerPixel - 1 - i)];
                value |= byte << (8 * i);
            }
            std::array<int, 3> channel{};
            for (int i = 0; i < 3; ++i) {
                channel[i] = static_cast<int>((value & masks[i]) >> __builtin_ctz(masks[i]));
            }
            shot.pixels.push_back({channel[0], channel[1], channel[2]});
        }
    }
    return shot;
}

// What a shell command prints, its last line end dropped.
inline std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            text.append(buffer, got);
        }
        pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The opening's bars on the picture: a row of 39 blocks of 8 pixels each leaves the 40th
// column of the 320x200 picture black.
inline bool showsBars(const Screenshot& shot, const Rectangle& picture) {
    const auto screenX = [&](double pictureX) {
        return picture.x + static_cast<int>(pictureX * picture.width / 320);
    };
    for (int y = picture.y + 1; y < picture.y + picture.height - 1; ++y) {
        bool bar = true;
        for (double px = 0.5; bar && px < 312; px += 8) bar = !shot.black(screenX(px), y);
        for (double px = 312.5; bar && px < 320; px += 2) bar = shot.black(screenX(px), y);
        if (bar) return true;
    }
    return false;
}

inline bool showsAnything(const Screenshot& shot, const Rectangle& picture) {
    for (int y = picture.y; y < picture.y + picture.height; y += 4) {
        for (int x = picture.x; x < picture.x + picture.width; x += 4) {
            if (!shot.black(x, y)) return true;
        }
    }
    return false;
}

// A command run against `display`, what it prints (its errors dropped).
inline std::string onDisplay(const std::string& display, const std::string& command) {
    return commandOutput("DISPLAY=" + display + " " + command + " 2>/dev/null");
}

// The inside of `window` on the screen.
inline Rectangle insideOf(const std::string& display, const std::string& window) {
    Rectangle r;
    std::istringstream info(onDisplay(display, "xwininfo -id " + window));
    for (std::string line; std::getline(info, line);) {
        const int value = std::atoi(line.c_str() + line.find(':') + 1);
        if (line.find("Absolute upper-left X:") != std::string::npos) r.x = value;
        if (line.find("Absolute upper-left Y:") != std::string::npos) r.y = value;
        if (line.find("  Width:") == 0) r.width = value;
        if (line.find("  Height:") == 0) r.height = value;
    }
    return r;
}

// The window manager's frame around `window`: left, right, top and bottom; -1 each without one.
inline std::array<int, 4> frameOf(const std::string& display, const std::string& window) {
    std::array<int, 4> frame{-1, -1, -1, -1};
    const std::string text = onDisplay(display, "xprop -id " + window + " _NET_FRAME_EXTENTS");
    std::sscanf(text.c_str() + text.find('=') + 1, "%d, %d, %d, %d", &frame[0], &frame[1],
                &frame[2], &frame[3]);
    return frame;
}

// The visible windows titled exactly `title`, newest last.
inline std::vector<std::string> windowsTitled(const std::string& display,
                                              const std::string& title) {
    std::istringstream found(
        onDisplay(display, "xdotool search --onlyvisible --name '^" + title + "$'"));
    std::vector<std::string> windows;
    for (std::string window; std::getline(found, window);) windows.push_back(window);
    return windows;
}

// Openbox, as a desktop's window manager: frames, minimizes and moves windows between
// virtual desktops. Ready once it has claimed the screen.
class WindowManager {
public:
    explicit WindowManager(const std::string& display) {
        pid_ = fork();
        if (pid_ == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            setenv("DISPLAY", display.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once it frames a window: a window mapped while it is still starting may be
        // left unmapped for good (and SDL waits for its window to be mapped), so each probe
        // window gets two seconds.
        for (int probes = 0; probes < 10 && !ready_; ++probes) ready_ = framesAWindow(display);
    }
    ~WindowManager() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool ready() const { return ready_; }

private:
    static bool framesAWindow(const std::string& display) {
        const pid_t probe = fork();
        if (probe == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            setenv("DISPLAY", display.c_str(), 1);
            execlp("xmessage", "xmessage", "-name", "crescentWindowManagerProbe", "ready",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string env = "DISPLAY=" + display + " ";
        const std::string framed =
            env + "xdotool search --classname crescentWindowManagerProbe 2>/dev/null | " +
            "while read w; do " + env + "xprop -id $w _NET_FRAME_EXTENTS; done 2>/dev/null | " +
            "grep -q =";
        bool seen = false;
        for (int tries = 0; tries < 20 && !seen; ++tries) {
            seen = std::system(framed.c_str()) == 0;
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(probe, SIGTERM);
        waitpid(probe, nullptr, 0);
        return seen;
    }

    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace crescent::testing
