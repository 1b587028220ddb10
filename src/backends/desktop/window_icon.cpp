#include "backends/desktop/window_icon.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "icon/moon_icon.h"
#include "icon/moon_table.h"

// Last: Xlib's macros (None, True, Bool...) would otherwise rewrite the headers above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace crescent::desktop {

namespace {

constexpr std::array<int, 8> iconSizes{16, 22, 24, 32, 48, 64, 128, 256};
// Where SDL takes a single picture: 64 halves to 32 and 16 without blending.
constexpr int singleIconSize = 64;
// A ChangeProperty request's own fields, in the server's 4-byte units.
constexpr long changePropertyHeader = 6;

// The sizes that fit one request: a server without the big-requests extension refuses one
// of more than 256 KB.
std::vector<int> sizesThatFit(Display* display) {
    const long largest =
        std::max(XExtendedMaxRequestSize(display), XMaxRequestSize(display)) - changePropertyHeader;
    std::vector<int> sizes;
    long used = 0;
    for (const int size : iconSizes) {
        used += 2 + long{size} * size;
        if (used > largest) break;
        sizes.push_back(size);
    }
    return sizes;
}

// _NET_WM_ICON: for each size its width and height, then its pixels row by row as
// 0xAARRGGBB, in the longs that Xlib takes 32-bit values in.
void setX11Icon(const icon::MoonCutout& moon, Display* display, ::Window window) {
    std::vector<unsigned long> value;
    for (const int size : sizesThatFit(display)) {
        const std::vector<std::uint8_t> rgba = icon::moonIcon(moon, size);
        value.insert(value.end(),
                     {static_cast<unsigned long>(size), static_cast<unsigned long>(size)});
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            value.push_back(static_cast<unsigned long>(rgba[i + 3]) << 24 |
                            static_cast<unsigned long>(rgba[i]) << 16 |
                            static_cast<unsigned long>(rgba[i + 1]) << 8 | rgba[i + 2]);
        }
    }
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(value.data()),
                    static_cast<int>(value.size()));
    XFlush(display);
}

void setSingleIcon(const icon::MoonCutout& moon, SDL_Window* window) {
    std::vector<std::uint8_t> rgba = icon::moonIcon(moon, singleIconSize);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), singleIconSize, singleIconSize, 32,
                                           singleIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

void setWindowIcon(SDL_Window* window) {
    const icon::MoonCutout moon = icon::moonFromTable(icon::showMoonTable);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        setX11Icon(moon, info.info.x11.display, info.info.x11.window);
    } else {
        setSingleIcon(moon, window);
    }
}

}  // namespace crescent::desktop
