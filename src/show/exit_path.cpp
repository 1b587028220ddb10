/*
 * Ends the run without returning to the caller, leaving the credit line on a text screen.
 */
#include "show/exit_path.h"

#include "failure/run_failure.h"
#include "screen/modes.h"
#include "screen/text.h"
#include "show/scene_table.h"

namespace crescent {

static_assert(isShowFile(__FILE__));

void runExitPath(Machine& machine) {
    Screen& screen = machine.screen;
    // Printing follows the current mode, so this comes first.
    setScreenMode(screen, 0);
    setTextWidth(screen, 80);
    printText(screen, creditLine);
    endProgram();
}

}  // namespace crescent
