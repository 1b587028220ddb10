// The page's key events in the terms of the PC keyboard table.
#pragma once

#include <optional>
#include <string_view>

#include "backends/shared/pc_keyboard.h"

namespace crescent::web {

using shared::KeyModifiers;
using shared::KeyPosition;

// The position the browser names by a key event's `code` ("KeyA", "Digit1", "Numpad7",
// "ShiftLeft" and so on), or nothing for a code no PC keyboard has.
std::optional<KeyPosition> keyPositionOf(std::string_view code);

// The shift keys and locks of a key event, as the page passes them: one bit each.
struct PageModifierBits {
    static constexpr int shift = 1;
    static constexpr int control = 2;
    static constexpr int alternate = 4;
    static constexpr int meta = 8;
    static constexpr int capsLock = 16;
    static constexpr int numLock = 32;
};
KeyModifiers keyModifiersOf(int bits);

// Whether a key belongs to the browser rather than to the show: reloading, closing and
// switching tabs, the address bar, zoom, the developer tools, history, the full screen, and
// everything held with the system's own key. Such keys are left alone: the browser does what
// it always does, and the show never sees them.
bool leftToBrowser(KeyPosition position, int modifierBits);

}  // namespace crescent::web
