// The text mode's screen as the page shows it: 80 columns by 25 rows written like a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace crescent::web {

class TextScreen {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    // Writes code page 437 characters at the cursor. CR returns to the row's start, LF moves
    // down a row, backspace moves back a column, tab to the next multiple of 8; the bell is
    // not shown. Past the last column the cursor wraps; past the last row the screen scrolls.
    void write(std::span<const std::uint8_t> bytes);

    // The 25 rows in UTF-8, each without its trailing blanks, joined by LF.
    std::string utf8() const;

private:
    void newLine();

    std::array<std::array<std::uint8_t, columns>, rows> cells_ = blank();
    int row_ = 0;
    int column_ = 0;

    static constexpr std::array<std::array<std::uint8_t, columns>, rows> blank() {
        std::array<std::array<std::uint8_t, columns>, rows> cells{};
        for (auto& line : cells) line.fill(' ');
        return cells;
    }
};

}  // namespace crescent::web
