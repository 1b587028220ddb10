// The keyboard poll that never waits (or, with redirected input, reads one byte).
#pragma once

#include "devices/key_string.h"
#include "failure/leave_check.h"
#include "platform/platform.h"

namespace crescent {

// Whether a scan code read with character 0 (or an extended keyboard's marker 224 or 240)
// is one of the extended keys the poll reports.
bool isReportedExtendedScanCode(std::uint8_t scanCode);

// Takes at most one key out of the type-ahead queue and classifies it; when standard input
// is not the console, reads its next byte instead (handing `leave` the chance to end the show
// after the wait) and ends the program at its end.
KeyString pollKey(platform::Keyboard& keyboard, platform::Console& console, LeaveCheck& leave);

}  // namespace crescent
