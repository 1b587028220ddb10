// Whole-screen checks for the drawing tests: pixel sets, ASCII-art canvases, and the line rule
// written out in closed form as an independent oracle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "screen/screen.h"

namespace crescent::testing {

// Pixels as (x, y) pairs, ordered so that failures read row by row.
struct PixelLess {
    bool operator()(const Point& a, const Point& b) const {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    }
};
using PixelSet = std::set<Point, PixelLess>;

inline std::string describe(const Point& p) {
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    std::string text = "(";
    text += std::to_string(p.x);
    text += ", ";
    text += std::to_string(p.y);
    text += ')';
    return text;
}

inline bool onScreen(int x, int y) {
    return x >= 0 && x < screenWidth && y >= 0 && y < screenHeight;
}

inline std::uint8_t pixel(const Screen& screen, int x, int y) {
    return screen.pixels[static_cast<std::size_t>(y * screenWidth + x)];
}

inline void fillScreen(Screen& screen, std::uint8_t value) {
    screen.pixels.fill(value);
}

// Every pixel of the screen that has `value`.
inline PixelSet pixelsOf(const Screen& screen, std::uint8_t value) {
    PixelSet set;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (pixel(screen, x, y) == value) set.insert(Point{std::int16_t(x), std::int16_t(y)});
        }
    }
    return set;
}

// The pixels marked with `mark` on a canvas whose top left character is pixel `origin`.
inline PixelSet fromCanvas(Point origin, std::initializer_list<std::string_view> rows,
                           char mark = '#') {
    PixelSet set;
    int y = origin.y;
    for (std::string_view row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i] == mark) set.insert(Point{std::int16_t(origin.x + int(i)), std::int16_t(y)});
        }
        ++y;
    }
    return set;
}

// The whole screen: exactly the pixels of `expected` have `value`, every other pixel has
// `background`.
inline ::testing::AssertionResult screenShows(const Screen& screen, const PixelSet& expected,
                                              std::uint8_t value, std::uint8_t background = 0) {
    std::ostringstream wrong;
    int faults = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const Point p{std::int16_t(x), std::int16_t(y)};
            const std::uint8_t want = expected.count(p) != 0 ? value : background;
            const std::uint8_t have = pixel(screen, x, y);
            if (have != want && ++faults <= 12) {
                wrong << " " << describe(p) << " is " << int(have) << " not " << int(want) << ";";
            }
        }
    }
    if (faults == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults << " pixels differ:" << wrong.str();
}

// The line rule in closed form, for end points on the screen: a horizontal run, or from the
// left end point one pixel per column (shallow) or per row (steep) at the ideal position
// plus a quarter, rounded down.
inline PixelSet ruledLine(Point a, Point b) {
    PixelSet set;
    if (a.y == b.y) {
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x) {
            set.insert(Point{std::int16_t(x), a.y});
        }
        return set;
    }
    if (b.x < a.x) std::swap(a, b);
    const int dx = b.x - a.x;
    const int n = std::abs(b.y - a.y);
    const int sy = b.y > a.y ? 1 : -1;
    if (n < dx) {
        for (int j = 0; j <= dx; ++j) {
            const int row = a.y + sy * ((4 * j * n + 3 * dx) / (4 * dx));
            set.insert(Point{std::int16_t(a.x + j), std::int16_t(row)});
        }
    } else {
        for (int j = 0; j <= n; ++j) {
            const int column = a.x + (4 * j * dx + 3 * n) / (4 * n);
            set.insert(Point{std::int16_t(column), std::int16_t(a.y + sy * j)});
        }
    }
    return set;
}

struct Bounds {
    int left, top, right, bottom;
    bool operator==(const Bounds&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "columns " << b.left << ".." << b.right << ", rows " << b.top << ".." << b.bottom;
}

inline Bounds boundsOf(const PixelSet& set) {
    Bounds b{screenWidth, screenHeight, -1, -1};
    for (const Point& p : set) {
        b = {std::min<int>(b.left, p.x), std::min<int>(b.top, p.y), std::max<int>(b.right, p.x),
             std::max<int>(b.bottom, p.y)};
    }
    return b;
}

}  // namespace crescent::testing
