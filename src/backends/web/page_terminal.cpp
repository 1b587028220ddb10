/*
 * Keeps an 80 by 25 grid of character bytes, with a cursor that lives on between writes. Control
 * bytes only move the cursor; other bytes fill cells. Conversion to UTF-8 waits until the text is
 * read.
 */
#include "backends/web/page_terminal.h"

#include <algorithm>

#include "backends/shared/cp437.h"

namespace crescent::web {

void PageTerminal::write(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        switch (byte) {
            case '\r':
                column_ = 0;
                break;
            case '\n':
                newLine();
                break;
            case '\b':
                column_ = std::max(column_ - 1, 0);
                break;
            case '\t':
                // From column 3 this goes to 8; from 75 it would reach 80 and is held at 79.
                column_ = std::min((column_ / 8 + 1) * 8, columns - 1);
                break;
            case '\a':
                break;
            default:
                // The wrap waits for the next character, so CR LF after a full row adds no blank
                // one.
                if (column_ == columns) {
                    column_ = 0;
                    newLine();
                }
                cells_[row_][column_++] = byte;
                break;
        }
    }
}

void PageTerminal::newLine() {
    if (row_ < rows - 1) {
        ++row_;
        return;
    }
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_.back().fill(' ');
}

std::string PageTerminal::utf8() const {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        const auto& line = cells_[r];
        // A blank row gives an empty range.
        const auto end = std::find_if(line.rbegin(), line.rend(), [](std::uint8_t c) {
                             return c != ' ';
                         }).base();
        text += shared::cp437ToUtf8({line.begin(), end});
        if (r < rows - 1) text += '\n';
    }
    return text;
}

}  // namespace crescent::web
