// The window's own icon, which title bars, taskbars and window switchers show: the show's
// crescent moon, scaled as the installed icons are.
#pragma once

#include <SDL.h>

namespace crescent::desktop {

// On X, every size the installed icons come in (those that fit one request to the server):
// a window manager picks the one that fits its title bar, taskbar or switcher, where a single
// size would be scaled to it. Elsewhere (Wayland, among others) SDL takes one size.
void setWindowIcon(SDL_Window* window);

}  // namespace crescent::desktop
