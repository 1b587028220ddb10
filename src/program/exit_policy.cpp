#include "program/exit_policy.h"

#include "failure/run_failure.h"

namespace crescent {

void ExitPolicy::afterWait(Wait wait) {
    const platform::Reports reports = reporter_.reports();
    if (wait == Wait::keyPrompt) {
        // Answered by a key, a closed window or a stop alike: nothing is left to interrupt.
        stopAnswered_ = true;
        closeAnswered_ = true;
        return;
    }
    if ((reports.stopAsked || reports.displayLost) && !stopAnswered_) {
        stopAnswered_ = true;
        endProgram();
    }
    if (reports.windowClosed && !closeAnswered_) {
        closeAnswered_ = true;
        if (reporting_) endProgram();
        requestExitPath();
    }
}

}  // namespace crescent
