#include "screen/modes.h"

#include "failure/run_failure.h"
#include "screen/palette.h"

namespace crescent {

namespace {

constexpr GraphicsCursor screenCentre{160, 100};

// Both modes put the text grid on 25 rows with the window on rows 1 to 24 and the cursor home.
void resetTextGrid(Screen& screen, std::uint8_t columns) {
    screen.columns = columns;
    screen.windowTop = 1;
    screen.windowBottom = textRows - 1;
    screen.textCursor = {1, 1};
}

// A text mode starts cleared: every cell a blank in light grey on black.
void selectTextMode(Screen& screen, std::uint8_t columns) {
    resetTextGrid(screen, columns);
    screen.textCells.fill(TextCell{});
    screen.pacer.spend(cost::modeSwitch);
}

void enterGraphics(Screen& screen, CallSite site) {
    if (!screen.display.openGraphics(screen.pixels, screen.palette)) {
        raiseFailure(FailureCode::illegalFunctionCall, site);
    }
    screen.mode = ScreenMode::graphics;
    resetTextGrid(screen, 40);
    screen.foreground = 15;
    screen.background = 0;
    screen.pixels.fill(0);
    screen.clipRect = ClipRect{};
    screen.graphicsCursor = screenCentre;
    // Entering the mode loads the default palette with it, as one block.
    screen.palette = defaultPalette();
    screen.display.invalidate();
    screen.pacer.spend(cost::modeSwitch);
}

// Leaving the graphics mode keeps its width of 40 columns.
void enterText(Screen& screen) {
    screen.display.closeGraphics();
    screen.mode = ScreenMode::text;
    screen.foreground = 7;
    screen.background = 0;
    selectTextMode(screen, 40);
}

}  // namespace

void setScreenMode(Screen& screen, std::int16_t mode, CallSite site) {
    if (mode != static_cast<std::int16_t>(ScreenMode::graphics) &&
        mode != static_cast<std::int16_t>(ScreenMode::text)) {
        // Besides numbers outside 0..255, this includes the modes the show never selects.
        raiseFailure(FailureCode::illegalFunctionCall, site);
    }
    const auto wanted = static_cast<ScreenMode>(mode);
    if (wanted == screen.mode) return;
    if (wanted == ScreenMode::graphics) {
        enterGraphics(screen, site);
    } else {
        enterText(screen);
    }
}

void setTextWidth(Screen& screen, std::int16_t columns, CallSite site) {
    if (columns != 40 && columns != 80) raiseFailure(FailureCode::illegalFunctionCall, site);
    if (columns == screen.columns) return;
    // The graphics mode has room for 40 columns only; it never changes its width.
    if (screen.mode == ScreenMode::graphics) raiseFailure(FailureCode::illegalFunctionCall, site);
    selectTextMode(screen, static_cast<std::uint8_t>(columns));
}

void clearScreen(Screen& screen, CallSite) {
    if (screen.mode == ScreenMode::graphics) {
        // Entry 0 is not touched, so the cleared screen shows whatever colour it has now.
        screen.pixels.fill(0);
        screen.display.invalidate();
    } else {
        screen.textCells.fill(TextCell{});
    }
    screen.graphicsCursor = screenCentre;
    screen.textCursor = {screen.windowTop, 1};
    screen.pacer.spend(cost::clearScreen);
}

}  // namespace crescent
