#include "screen/text.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "failure/run_failure.h"
#include "screen/text_window.h"

namespace crescent {

namespace {

constexpr std::uint8_t lineEndBytes[] = {13, 10};

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A text that does not fit in the rest of its row starts on the next one, unless the row is
// still empty. No row is longer than 80 cells, so a text of 256 characters or more never fits.
bool startsOnNextRow(int used, std::size_t length, int columns) {
    return used != 0 && static_cast<std::ptrdiff_t>(length) > columns - used;
}

// Redirected output has no cursor: the bytes since the last line end stand in for its column.
void printToOutput(Screen& screen, std::string_view text) {
    platform::Console& console = screen.console;
    if (startsOnNextRow(screen.outputColumn, text.size(), screen.columns)) {
        console.writeOutput(lineEndBytes);
    }
    console.writeOutput(bytesOf(text));
    console.writeOutput(lineEndBytes);
    screen.outputColumn = 0;
    screen.pacer.spend(cost::textCell * static_cast<std::int64_t>(text.size()));
}

// Whether text-mode output is also sent to the terminal as it is written. Printing sends its
// characters and line ends; console output hands the terminal its bytes as given instead.
enum class Echo { none, terminal };

void echo(Screen& screen, Echo echoing, std::span<const std::uint8_t> bytes) {
    if (echoing == Echo::terminal && screen.mode == ScreenMode::text) {
        screen.console.writeTextScreen(bytes);
    }
}

void newRow(Screen& screen, Echo echoing) {
    screen.textCursor.column = 1;
    echo(screen, echoing, lineEndBytes);
    lineFeed(screen);
}

// Writes `characters` from the cursor on. A row is left only when the next character finds it
// full, so a text that ends in the last cell leaves no blank row behind it.
void writeWrapped(Screen& screen, std::string_view characters, Echo echoing) {
    while (!characters.empty()) {
        if (screen.textCursor.column > screen.columns) newRow(screen, echoing);
        const std::size_t room = screen.columns + 1 - screen.textCursor.column;
        const std::string_view run = characters.substr(0, std::min(room, characters.size()));
        writeCells(screen, run);
        echo(screen, echoing, bytesOf(run));
        characters.remove_prefix(run.size());
    }
}

}  // namespace

void locate(Screen& screen, std::int16_t row, std::int16_t column, CallSite site) {
    const bool rowInRange = (row >= 1 && row <= screen.windowBottom) || row == textRows;
    const bool columnInRange = column >= 1 && column <= screen.columns;
    if (!rowInRange || !columnInRange) raiseFailure(FailureCode::illegalFunctionCall, site);
    screen.textCursor = {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
}

void setForeground(Screen& screen, std::int16_t colour, CallSite site) {
    if (colour < 0 || colour > 255) raiseFailure(FailureCode::illegalFunctionCall, site);
    screen.foreground = static_cast<std::uint8_t>(colour);
}

void printText(Screen& screen, std::string_view text, CallSite) {
    if (!screen.printToScreen) {
        printToOutput(screen, text);
        return;
    }
    if (startsOnNextRow(screen.textCursor.column - 1, text.size(), screen.columns)) {
        newRow(screen, Echo::terminal);
    }
    writeWrapped(screen, text, Echo::terminal);
    newRow(screen, Echo::terminal);
}

void writeConsoleText(Screen& screen, std::string_view text) {
    if (!screen.printToScreen) {
        screen.console.writeOutput(bytesOf(text));
        return;
    }
    if (screen.mode == ScreenMode::text) screen.console.writeTextScreen(bytesOf(text));
    while (!text.empty()) {
        const std::size_t control = std::min(text.find_first_of("\r\n"), text.size());
        writeWrapped(screen, text.substr(0, control), Echo::none);
        if (control == text.size()) break;
        if (text[control] == '\r') {
            screen.textCursor.column = 1;
        } else {
            lineFeed(screen);
        }
        text.remove_prefix(control + 1);
    }
}

}  // namespace crescent
