/*
 * Finds out which graphics a terminal offers and how large the picture can be in its pixels.
 * `askTerminal` sends one query and collects input until a deadline, handing everything received
 * so far to `graphicsAnswerOf` after each read. Parsing starts over each time, so a reply split
 * between reads needs no saved state. `pixelLayoutFor` stands apart and works from a given size
 * alone.
 */
#include "backends/terminal/terminal_graphics.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace crescent::terminal {

// Three questions in one: a kitty query carrying a single RGB pixel, the text area's size in
// pixels, and the device attributes. The attributes come last because terminals commonly answer
// them even when they ignore the others, so that reply marks the end.
const char graphicsQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[14t\x1b[c";

namespace {

constexpr std::uint8_t escape = 0x1b;

// The numbers of a control sequence's parameters, from `at` to its final byte.
struct Parameters {
    std::array<int, 16> values{};
    int count = 0;
    std::uint8_t final = 0;
    bool privateMarker = false;
};

// Returns the index after the final byte. If the bytes run out first, `final` stays 0 and the
// caller matches nothing. An empty parameter before a semicolon counts as 0: "4;;6" gives 4, 0, 6.
std::size_t readParameters(std::span<const std::uint8_t> bytes, std::size_t at, Parameters& out) {
    bool inNumber = false;
    for (; at < bytes.size(); ++at) {
        const std::uint8_t c = bytes[at];
        if (c >= '0' && c <= '9') {
            if (!inNumber && out.count < static_cast<int>(out.values.size())) ++out.count;
            inNumber = true;
            if (out.count > 0)
                out.values[out.count - 1] = out.values[out.count - 1] * 10 + (c - '0');
        } else if (c == ';') {
            if (!inNumber && out.count < static_cast<int>(out.values.size())) ++out.count;
            inNumber = false;
        } else if (c == '?') {
            out.privateMarker = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            out.final = c;
            return at + 1;
        }
    }
    return at;
}

}  // namespace

// Only the device attributes reply completes the answer, and it returns at once, so the kitty and
// size replies count only if they came before it. Other bytes, such as typed keys, are passed
// over.
GraphicsAnswer graphicsAnswerOf(std::span<const std::uint8_t> bytes) {
    GraphicsAnswer answer;
    bool kitty = false;
    for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
        if (bytes[at] != escape) continue;
        if (bytes[at + 1] == '_') {
            // An APC string: the kitty protocol's answer is "Gi=31;OK".
            const std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + at + 2,
                                        bytes.size() - at - 2);
            const std::size_t end = rest.find("\x1b\\");
            // The string has not fully arrived; the answer stays incomplete and `askTerminal`
            // reads on.
            if (end == std::string_view::npos) break;
            if (rest.substr(0, end) == "Gi=31;OK") kitty = true;
            // `end` counts from `at` + 2, so this is the terminator's last byte, and the loop's
            // own step moves past it.
            at += end + 3;
            continue;
        }
        if (bytes[at + 1] != '[') continue;
        Parameters parameters;
        const std::size_t next = readParameters(bytes, at + 2, parameters);
        if (parameters.final == 'c' && parameters.privateMarker) {
            answer.complete = true;
            bool sixel = false;
            // The first value is the terminal's class, not a feature, so the search for 4, which
            // means sixel, starts at the second: "?62;4c" has it. Kitty is preferred where both
            // are offered.
            for (int i = 1; i < parameters.count; ++i) sixel = sixel || parameters.values[i] == 4;
            answer.graphics = kitty ? Graphics::kitty : sixel ? Graphics::sixel : Graphics::cells;
            return answer;
        }
        // The size reply is 4, then the height, then the width.
        if (parameters.final == 't' && parameters.count == 3 && parameters.values[0] == 4) {
            answer.pixelHeight = parameters.values[1];
            answer.pixelWidth = parameters.values[2];
        }
        at = next - 1;
    }
    return answer;
}

// Standard input must already deliver bytes without waiting for a newline, as the replies end in
// none. Whatever is read, typed keys included, is appended to `read` and stays there for the
// caller, even on a timeout; what `read` held before is not parsed.
GraphicsAnswer askTerminal(int timeoutMilliseconds, std::vector<std::uint8_t>& read) {
    const std::size_t start = read.size();
    if (write(STDOUT_FILENO, graphicsQuery, std::strlen(graphicsQuery)) < 0) return {};
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(left.count()));
        // The time left is worked out anew after a signal, so interruptions do not lengthen the
        // wait.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        std::array<std::uint8_t, 256> bytes{};
        const ssize_t count = ::read(STDIN_FILENO, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        read.insert(read.end(), bytes.begin(), bytes.begin() + count);
        const GraphicsAnswer answer = graphicsAnswerOf({read.data() + start, read.size() - start});
        if (answer.complete) return answer;
    }
    return {};
}

PixelLayout pixelLayoutFor(const TerminalSize& size) {
    PixelLayout layout;
    if (size.pixelWidth <= 0 || size.pixelHeight <= 0 || size.columns <= 0 || size.rows <= 1)
        return layout;
    const int cellWidth = size.pixelWidth / size.columns;
    const int cellHeight = size.pixelHeight / size.rows;
    if (cellWidth <= 0 || cellHeight <= 0) return layout;
    // Above the last row, so that the cursor the picture leaves below it never scrolls.
    const int width = cellWidth * size.columns;
    const int height = cellHeight * (size.rows - 1);
    // Pixels of 320 x 200 shown at 4:3 are 6/5 as high as wide; this rounds to the nearest whole
    // number: 1 gives 1, 2 gives 2, 3 gives 4.
    const auto down = [](int across) { return (6 * across + 2) / 5; };
    int scale = 0;
    // For example, 80 x 25 cells in 1280 x 800 pixels leave 1280 x 768. Scale 2 needs 640 x 400
    // and fits; scale 3 needs 960 x 800 and does not.
    while (platform::screenWidth * (scale + 1) <= width &&
           platform::screenHeight * down(scale + 1) <= height)
        ++scale;
    if (scale == 0) return layout;
    layout.fits = true;
    layout.scaleX = scale;
    layout.scaleY = down(scale);
    const int pictureWidth = platform::screenWidth * layout.scaleX;
    const int pictureHeight = platform::screenHeight * layout.scaleY;
    // Rounded up, so a cell the picture covers only in part still counts as its own: 400 pixels in
    // cells 32 high take 13 rows.
    layout.columns = (pictureWidth + cellWidth - 1) / cellWidth;
    layout.rows = (pictureHeight + cellHeight - 1) / cellHeight;
    layout.left = (size.columns - layout.columns) / 2;
    layout.top = (size.rows - 1 - layout.rows) / 2;
    return layout;
}

}  // namespace crescent::terminal
