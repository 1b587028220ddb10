#include "backends/desktop/saver_window.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Last: Xlib's macros (None, True, Bool...) would otherwise rewrite the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace crescent::desktop {

namespace {

// Presentations are at most this often apart: a screen's refresh at 60 Hz.
constexpr std::int64_t refreshInterval = 1'000'000'000 / 60;  // ns

// The window drawn into, and whether the display has said it is no more. Xlib reports
// errors through one handler for the whole process, on the thread that made the request.
unsigned long watchedWindow = 0;
bool watchedWindowGone = false;

extern "C" int onSaverRequestRefused(Display*, XErrorEvent* error) {
    // The owner destroyed the window between our requests: that is the saver's way of saying
    // it is done, not a fault to report. Other refusals leave the picture as it was.
    const bool aboutWindow = error->resourceid == watchedWindow;
    if (aboutWindow && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        watchedWindowGone = true;
    }
    return 0;
}

extern "C" int onSaverConnectionBroken(Display*) {
    // The display has gone (the session has ended): so has the saver's window, and with it the
    // show's only purpose. Nothing else may run on a dead connection; the audio device, if
    // any, is let go with the process.
    _exit(0);
}

// The variable's value as a window id ("0x1a00005" as XScreenSaver writes it, or decimal),
// or 0 when it is unset or not a number.
unsigned long windowFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long id = std::strtoul(value, &end, 0);
    return errno == 0 && *end == '\0' ? id : 0;
}

// The root window, or the virtual root a window manager has marked on one of its children
// (with the __SWM_VROOT property), where windows drawn on the root would be hidden.
Window virtualRoot(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Atom mark = XInternAtom(display, "__SWM_VROOT", False);
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) return root;
    Window found = root;
    for (unsigned int i = 0; i < count && found == root; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, children[i], mark, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &value) == Success &&
            type == XA_WINDOW && format == 32 && items == 1) {
            found = *reinterpret_cast<Window*>(value);
        }
        if (value != nullptr) XFree(value);
    }
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

bool SaverWindow::fail(std::string cause) {
    failure_ = std::move(cause);
    close();
    return false;
}

bool SaverWindow::open(const platform::PixelBytes& pixels,
                       const platform::PaletteColours& palette) {
    if (isOpen()) return true;
    XSetErrorHandler(onSaverRequestRefused);
    XSetIOErrorHandler(onSaverConnectionBroken);
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return fail("cannot open the display to draw in the saver's window");
    window_ = asked_ != 0 ? asked_ : windowFromEnvironment("XSCREENSAVER_WINDOW");
    if (window_ == 0) window_ = virtualRoot(display_);
    watchedWindow = window_;
    watchedWindowGone = false;
    // The owner keeps its own selection; these are this connection's: the window's size, its
    // end, and when what it shows is lost and must be drawn again. Asked for before the size
    // is read, so that no change of size falls between the two.
    XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window_, &attributes) == 0 || watchedWindowGone) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", window_);
        return fail(std::string("there is no window ") + id + " on the display");
    }
    const Visual* visual = attributes.visual;
    if (attributes.depth < 24 || visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        return fail("cannot draw in a window whose pixels are not 24-bit true colour");
    }
    depth_ = attributes.depth;
    visual_ = attributes.visual;
    context_ = XCreateGC(display_, window_, 0, nullptr);
    pixels_ = &pixels;
    palette_ = &palette;
    resize(attributes.width, attributes.height);
    nextPresentation_ = clock_.nanoseconds();
    return true;
}

void SaverWindow::close() {
    if (display_ == nullptr) return;
    if (context_ != nullptr) XFreeGC(display_, context_);
    XCloseDisplay(display_);
    display_ = nullptr;
    context_ = nullptr;
    watchedWindow = 0;
    pixels_ = nullptr;
    palette_ = nullptr;
}

bool SaverWindow::gone() const {
    return watchedWindowGone;
}

int SaverWindow::connection() const {
    return display_ != nullptr ? ConnectionNumber(display_) : -1;
}

void SaverWindow::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == scaler_.windowWidth() && height == scaler_.windowHeight() && !frame_.empty()) {
        return;
    }
    scaler_.resize(width, height);
    frame_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    changes_.forget();
    changed_ = whole_ = true;
}

void SaverWindow::pumpEvents() {
    if (!isOpen()) return;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.xany.window != window_) continue;
        switch (event.type) {
            case ConfigureNotify:
                resize(event.xconfigure.width, event.xconfigure.height);
                break;
            case Expose:
                changed_ = whole_ = true;
                break;
            case DestroyNotify:
                watchedWindowGone = true;
                break;
            default:
                break;
        }
    }
}

std::int64_t SaverWindow::nextPresentation() const {
    return isOpen() && changed_ && !gone() ? nextPresentation_
                                           : std::numeric_limits<std::int64_t>::max();
}

void SaverWindow::presentIfDue(std::int64_t now) {
    if (!isOpen() || !changed_ || gone() || now < nextPresentation_) return;
    changed_ = false;
    nextPresentation_ = now + refreshInterval;
    const RowSpan rows = scaler_.update(*pixels_, *palette_, changes_.take(*pixels_, *palette_));
    const int width = scaler_.windowWidth();
    if (whole_) {
        whole_ = false;
        scaler_.writeWindow(frame_.data(), std::ptrdiff_t{width} * 4);
        put(0, 0, width, scaler_.windowHeight());
    } else if (!rows.empty()) {
        const PictureLayout& layout = scaler_.layout();
        std::uint32_t* band = frame_.data() + std::ptrdiff_t{rows.first} * width + layout.x;
        scaler_.writeRows(rows, band, std::ptrdiff_t{width} * 4);
        put(layout.x, rows.first, layout.width, rows.count());
    }
}

void SaverWindow::put(int x, int y, int width, int height) {
    const int windowWidth = scaler_.windowWidth();
    // The frame's rows in place, handed to X as one image over the whole window; the
    // rectangle picks what is sent. The image borrows the frame and must not free it.
    XImage* image = XCreateImage(
        display_, static_cast<Visual*>(visual_), static_cast<unsigned int>(depth_), ZPixmap, 0,
        reinterpret_cast<char*>(frame_.data()), static_cast<unsigned int>(windowWidth),
        static_cast<unsigned int>(scaler_.windowHeight()), 32, windowWidth * 4);
    if (image == nullptr) return;
    // The pixels are 0xFFRRGGBB words in this machine's order; X converts where the server's
    // differs.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(display_, window_, context_, image, x, y, x, y, static_cast<unsigned int>(width),
              static_cast<unsigned int>(height));
    image->data = nullptr;
    XDestroyImage(image);
    XFlush(display_);
}

}  // namespace crescent::desktop
