/*
 * Translates SDL key presses into the shared KeyPress form by casting the scan code, with no
 * lookup table, and recognises Alt+Enter separately from the same scan code and modifier bits.
 */
#include "backends/desktop/sdl_keys.h"

namespace crescent::desktop {

using shared::KeyModifiers;
using shared::KeyPosition;

// SDL numbers its scan codes as USB keyboards number their keys, as the table does.
static_assert(static_cast<int>(KeyPosition::a) == SDL_SCANCODE_A);
// The cast in keyPressOf relies on equal numbers, so a shift in either numbering that reaches one
// of these sampled keys stops the build instead of yielding wrong keys.
static_assert(static_cast<int>(KeyPosition::digit1) == SDL_SCANCODE_1);
static_assert(static_cast<int>(KeyPosition::f1) == SDL_SCANCODE_F1);
static_assert(static_cast<int>(KeyPosition::pause) == SDL_SCANCODE_PAUSE);
static_assert(static_cast<int>(KeyPosition::keypadDivide) == SDL_SCANCODE_KP_DIVIDE);
static_assert(static_cast<int>(KeyPosition::nonUsBackslash) == SDL_SCANCODE_NONUSBACKSLASH);
static_assert(static_cast<int>(KeyPosition::rightMeta) == SDL_SCANCODE_RGUI);

std::optional<shared::KeyPress> keyPressOf(SDL_Scancode key, std::uint16_t modifiers,
                                           shared::KeyRepeat repeat) {
    // Right GUI, 231, is the last code checked above; a media key such as SDL_SCANCODE_AUDIONEXT,
    // 258, gives no key press.
    if (key > SDL_SCANCODE_RGUI) return std::nullopt;
    // Each KMOD mask for shift, control and alternate covers the left and right key, so either one
    // sets the flag.
    return shared::KeyPress{static_cast<KeyPosition>(key),
                            KeyModifiers{.shift = (modifiers & KMOD_SHIFT) != 0,
                                         .control = (modifiers & KMOD_CTRL) != 0,
                                         .alternate = (modifiers & KMOD_ALT) != 0,
                                         .capsLock = (modifiers & KMOD_CAPS) != 0,
                                         .numLock = (modifiers & KMOD_NUM) != 0},
                            repeat};
}

std::optional<shared::KeyPress> keyPressOf(const SDL_KeyboardEvent& event) {
    return keyPressOf(event.keysym.scancode, event.keysym.mod,
                      event.repeat != 0 ? shared::KeyRepeat::repeated : shared::KeyRepeat::pressed);
}

// Other modifiers are ignored, so Ctrl+Alt+Enter matches too.
bool isFullscreenToggle(SDL_Scancode key, std::uint16_t modifiers) {
    return (modifiers & KMOD_ALT) != 0 &&
           (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER);
}

}  // namespace crescent::desktop
