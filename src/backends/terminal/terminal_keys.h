// The bytes a terminal sends for its keys, read as key positions for the PC keyboard table.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "backends/shared/host.h"

namespace crescent::terminal {

// Reads the bytes of one read of the terminal: characters as the US layout's keys (with Shift
// for capitals and the shifted signs, Ctrl for the control characters), the escape sequences
// of the arrows, the editing keys and F1 to F12 (xterm's, VT220's, with their modifiers), Alt
// as Escape before a key, and a lone Escape at the end as Escape. Ctrl+S, the terminal's own
// key to hold its output, is the Pause key. The terminal's answers to queries (CSI ... c, APC
// strings) and sequences of no key are skipped.
std::vector<shared::KeyPress> keyPressesOf(std::span<const std::uint8_t> bytes);

}  // namespace crescent::terminal
