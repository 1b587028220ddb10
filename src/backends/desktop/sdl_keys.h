// SDL's key events in the terms of the PC keyboard table.
#pragma once

#include <SDL_events.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "backends/shared/host.h"

namespace crescent::desktop {

// The key SDL calls `key` by its position, with SDL's KMOD_ bits `modifiers`; nothing for the
// keys past the keyboard's own (media keys and the like).
std::optional<shared::KeyPress> keyPressOf(SDL_Scancode key, std::uint16_t modifiers,
                                           shared::KeyRepeat repeat = shared::KeyRepeat::pressed);
std::optional<shared::KeyPress> keyPressOf(const SDL_KeyboardEvent& event);

// Alt+Enter, on either Enter key: the window's own combination, which switches between a
// window and the full screen. Its PC entries are ones the show's keyboard poll drops anyway.
bool isFullscreenToggle(SDL_Scancode key, std::uint16_t modifiers);

}  // namespace crescent::desktop
