// How the program answers what its platform reports, the same on every platform.
#pragma once

#include "failure/leave_check.h"
#include "platform/platform.h"

namespace crescent {

// After every wait the program looks at the platform's reports and answers each at most once:
// - a stop signal or a lost display ends the program at once, through the end sequence and
//   without the credit line: nobody is left to read it, or somebody asked for a quick end;
// - a closed window takes the show's exit path, as Escape would, credit line included;
// - while the failure report is on its way, either only cuts the report short;
// - the key prompt is the last wait: whatever ended it, from then on the program only ends.
class ExitPolicy final : public LeaveCheck {
public:
    explicit ExitPolicy(platform::Reporter& reporter) : reporter_(reporter) {}

    // The show has failed: from here on the program only reports and ends.
    void reportFailure() { reporting_ = true; }

    void afterWait(Wait wait) override;

private:
    platform::Reporter& reporter_;
    bool reporting_ = false;
    bool stopAnswered_ = false;
    bool closeAnswered_ = false;
};

}  // namespace crescent
