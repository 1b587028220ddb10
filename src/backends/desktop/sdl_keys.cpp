/*
 * Answers questions about a key from its SDL scan code and KMOD_ bits alone, keeping no state. The
 * PC entry comes from the shared keyboard table, reached by casting the scan code to a
 * KeyPosition; the predicates compare scan codes and consult the modifiers where these change what
 * a key means.
 */
#include "backends/desktop/sdl_keys.h"

namespace crescent::desktop {

using shared::KeyModifiers;
using shared::KeyPosition;

// SDL numbers its scan codes as USB keyboards number their keys, as the table does.
static_assert(static_cast<int>(KeyPosition::a) == SDL_SCANCODE_A);
static_assert(static_cast<int>(KeyPosition::digit1) == SDL_SCANCODE_1);
static_assert(static_cast<int>(KeyPosition::f1) == SDL_SCANCODE_F1);
static_assert(static_cast<int>(KeyPosition::keypadDivide) == SDL_SCANCODE_KP_DIVIDE);
static_assert(static_cast<int>(KeyPosition::nonUsBackslash) == SDL_SCANCODE_NONUSBACKSLASH);
static_assert(static_cast<int>(KeyPosition::rightMeta) == SDL_SCANCODE_RGUI);

std::optional<platform::KeyEntry> pcKeyEntry(SDL_Scancode key, std::uint16_t modifiers) {
    // Scan codes past the keyboard's own (media keys and the like) have no position here.
    if (key > SDL_SCANCODE_RGUI) return std::nullopt;
    // The cast holds only while both enumerations share their numbers, which the assertions above
    // sample at compile time. The Shift, Ctrl and Alt masks each cover the left and right key.
    return shared::pcKeyEntry(static_cast<KeyPosition>(key),
                              KeyModifiers{.shift = (modifiers & KMOD_SHIFT) != 0,
                                           .control = (modifiers & KMOD_CTRL) != 0,
                                           .alternate = (modifiers & KMOD_ALT) != 0,
                                           .capsLock = (modifiers & KMOD_CAPS) != 0,
                                           .numLock = (modifiers & KMOD_NUM) != 0});
}

bool isFullscreenToggle(SDL_Scancode key, std::uint16_t modifiers) {
    return (modifiers & KMOD_ALT) != 0 &&
           (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER);
}

bool isPauseKey(SDL_Scancode key, std::uint16_t modifiers) {
    return key == SDL_SCANCODE_PAUSE && (modifiers & KMOD_CTRL) == 0;
}

bool isModifierKey(SDL_Scancode key) {
    // Left Ctrl to right GUI are consecutive codes; the locks and Mode lie outside that run.
    return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) ||
           key == SDL_SCANCODE_CAPSLOCK || key == SDL_SCANCODE_NUMLOCKCLEAR ||
           key == SDL_SCANCODE_SCROLLLOCK || key == SDL_SCANCODE_MODE;
}

}  // namespace crescent::desktop
