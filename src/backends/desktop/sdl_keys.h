// SDL's key events in the terms of the PC keyboard table.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "backends/shared/pc_keyboard.h"

namespace crescent::desktop {

// The entry the PC would queue for the key SDL calls `key`, with SDL's KMOD_ bits `modifiers`.
std::optional<platform::KeyEntry> pcKeyEntry(SDL_Scancode key, std::uint16_t modifiers);

// Alt+Enter, on either Enter key: the window's own combination, which switches between a
// window and the full screen. Its PC entries are ones the show's keyboard poll drops anyway.
bool isFullscreenToggle(SDL_Scancode key, std::uint16_t modifiers);

// The Pause key without Ctrl, which holds the show; with Ctrl it is Ctrl+Break, the PC's entry.
bool isPauseKey(SDL_Scancode key, std::uint16_t modifiers);

// Shift, Ctrl, Alt, the system keys and the locks: keys that only change what others mean, and
// so, alone, do not end a pause (nor did they on the PC).
bool isModifierKey(SDL_Scancode key);

}  // namespace crescent::desktop
