// The real program's window on a real X server (Xvfb), read back from a screenshot: the
// opening's gradient backdrop in its exact colours, at 4:3. Skipped where Xvfb or xwd is missing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "desktop_child.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

constexpr int screenWidth = 1280;
constexpr int screenHeight = 1024;

bool installed(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// An X server of its own, on the first free display number, with a black root window.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int numberPipe[2];
        pipe(numberPipe);
        pid_ = fork();
        if (pid_ == 0) {
            const std::string fd = std::to_string(numberPipe[1]);
            const std::string screen =
                std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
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
    ~VirtualDisplay() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Empty when the server did not start.
    const std::string& name() const { return name_; }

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

std::ostream& operator<<(std::ostream& out, const Colour& c) {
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

std::uint32_t bigEndianWord(const std::vector<unsigned char>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The whole screen through xwd, whose file is a big-endian header (25 words), the window name,
// the colour map, then rows of pixels in the server's byte order.
std::optional<Screenshot> takeScreenshot(const std::string& display, const std::string& path) {
    const std::string command = "xwd -root -silent -display " + display + " > " + path;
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

int widened(int intensity) {
    return (intensity * 255 + 31) / 63;
}

// The backdrop: row i in palette entry i, where entries 0..63 run from black to blue,
// 64..127 from blue to magenta and 128..191 from magenta to white; rows 192..199 are entry 0.
Colour backdropRow(int row) {
    if (row < 64) return {0, 0, widened(row)};
    if (row < 128) return {widened(row - 64), 0, 255};
    if (row < 192) return {255, widened(row - 128), 255};
    return {};
}

// Empty when the screenshot shows the backdrop at 4:3; otherwise what is wrong.
std::string checkBackdrop(const Screenshot& shot) {
    std::ostringstream problem;
    // Rows 1 to 191 are not black: their extent down the middle gives the picture's height,
    // and across the middle row its width.
    const int middleX = shot.width / 2;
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
    if (std::abs(width - 960) > 1 || std::abs(height - 720) > 3) {
        problem << "the picture is " << width << " x " << height << ", not 960 x 720";
        return problem.str();
    }
    // The middle of each row's band is exact: the final linear step blends only where two
    // source rows meet.
    const double top = firstY - height / 200;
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

TEST(DesktopWindow, ShowsTheBackdropInItsColoursAt4To3) {
    if (!installed("Xvfb") || !installed("xwd")) GTEST_SKIP() << "needs Xvfb and xwd";
    const VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
    CrescentChild child(Input::pipe, Output::pipe,
                        {{"DISPLAY", display.name()}, {"SDL_VIDEODRIVER", "x11"}});
    // The first byte skips the bars; the backdrop follows, and the fan's first key poll then
    // waits for the next byte with the backdrop on the screen.
    ASSERT_TRUE(child.readUntil("ONE MOMENT PLEASE...\r\n", 120s)) << child.errors();
    child.send("x");
    const std::string path = ::testing::TempDir() + "crescent_window.xwd";
    std::string problem = "no screenshot";
    for (const Clock::time_point end = after(60s); !problem.empty() && Clock::now() < end;) {
        std::this_thread::sleep_for(250ms);
        const std::optional<Screenshot> shot = takeScreenshot(display.name(), path);
        if (shot) problem = checkBackdrop(*shot);
    }
    EXPECT_EQ(problem, "") << "screenshot in " << path;
    child.closeInput();
    EXPECT_EQ(child.waitForExit(10s), 0) << child.errors();
}

}  // namespace
}  // namespace crescent::testing
