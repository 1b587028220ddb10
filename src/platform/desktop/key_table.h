// The one table that turns the keys of the window's keyboard into PC keyboard entries.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace crescent::platform {

// The (character, scan code) entry the PC keyboard services of the extended kind would queue
// for the key at position `key` with modifier state `modifiers` (SDL's KMOD_ bits), on the US
// layout; nothing for keys and combinations that queue no entry. Alt comes before Ctrl, which
// comes before Shift, as on the PC; Caps Lock turns Shift round for letters, Num Lock for the
// keypad.
std::optional<KeyEntry> pcKeyEntry(SDL_Scancode key, std::uint16_t modifiers);

// Alt+Enter, on either Enter key: the window's own combination, which switches between a
// window and the full screen. Its PC entries are ones the show's keyboard poll drops anyway.
bool isFullscreenToggle(SDL_Scancode key, std::uint16_t modifiers);

}  // namespace crescent::platform
