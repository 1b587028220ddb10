#include "backends/desktop/saver_window.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "backends/posix/audio_output.h"

// Last: Xlib's macros (None, True, Bool...) would otherwise rewrite the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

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

// In memory shared with the X server where it offers that (a local display): presenting then
// hands the server the rectangle to copy, not the pixels through the connection. Otherwise the
// pixels are this process's own, sent with each presentation.
struct SaverWindow::Frame {
    Frame(Display* display, Visual* visual, int depth, int width, int height) : display(display) {
        const auto w = static_cast<unsigned int>(width);
        const auto h = static_cast<unsigned int>(height);
        if (XShmQueryExtension(display) == True) {
            image = XShmCreateImage(display, visual, static_cast<unsigned int>(depth), ZPixmap,
                                    nullptr, &segment, w, h);
        }
        if (image != nullptr) {
            segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * h,
                                   IPC_CREAT | 0600);
            void* memory = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : nullptr;
            // shmat says it failed with the address -1.
            if (memory != nullptr &&
                memory != reinterpret_cast<void*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
                segment.shmaddr = image->data = static_cast<char*>(memory);
                segment.readOnly = False;
                shared = XShmAttach(display, &segment) == True;
                // Once both ends hold it, the segment goes as soon as neither does: nothing
                // is left behind, however the program ends.
                XSync(display, False);
            }
            if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
            if (!shared) {
                if (segment.shmaddr != nullptr) shmdt(segment.shmaddr);
                segment.shmaddr = nullptr;
                image->data = nullptr;
                XDestroyImage(image);
                image = nullptr;
            }
        }
        if (image == nullptr) {
            own.assign(static_cast<std::size_t>(w) * h, 0);
            image = XCreateImage(display, visual, static_cast<unsigned int>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(own.data()), w, h, 32,
                                 static_cast<int>(w * 4));
            // The pixels are 0xFFRRGGBB words in this machine's order; X converts where the
            // server's differs.
            if (image != nullptr) {
                image->byte_order =
                    std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
            }
        }
    }
    ~Frame() {
        if (image == nullptr) return;
        if (shared) {
            XShmDetach(display, &segment);
            shmdt(segment.shmaddr);
        }
        // The pixels are not the image's to free.
        image->data = nullptr;
        XDestroyImage(image);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    std::uint32_t* pixels() const { return reinterpret_cast<std::uint32_t*>(image->data); }
    std::ptrdiff_t pitch() const { return image->bytes_per_line; }

    Display* display;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool shared = false;
    std::vector<std::uint32_t> own;
};

SaverWindow::SaverWindow(unsigned long windowId) : asked_(windowId) {}

SaverWindow::~SaverWindow() {
    close();
}

bool SaverWindow::fail(std::string cause) {
    failure_ = std::move(cause);
    close();
    return false;
}

bool SaverWindow::open() {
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
    frame_.reset();
    resize(attributes.width, attributes.height);
    requestedSincePump_ = true;
    return true;
}

void SaverWindow::close() {
    if (display_ == nullptr) return;
    frame_.reset();
    if (context_ != nullptr) XFreeGC(display_, context_);
    XCloseDisplay(display_);
    display_ = nullptr;
    context_ = nullptr;
    watchedWindow = 0;
}

bool SaverWindow::gone() const {
    return watchedWindowGone;
}

int SaverWindow::connection() const {
    return display_ != nullptr ? ConnectionNumber(display_) : -1;
}

bool SaverWindow::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == scaler_.windowWidth() && height == scaler_.windowHeight() && frame_ != nullptr) {
        return false;
    }
    scaler_.resize(width, height);
    frame_.reset();
    frame_ =
        std::make_unique<Frame>(display_, static_cast<Visual*>(visual_), depth_, width, height);
    return true;
}

bool SaverWindow::pumpEvents(bool connectionReadable) {
    if (!isOpen()) return false;
    // Asking the connection costs a call into the system: it is asked only when it may answer.
    if (!connectionReadable && !requestedSincePump_) return false;
    requestedSincePump_ = false;
    bool drawAnew = false;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.xany.window != window_) continue;
        switch (event.type) {
            case ConfigureNotify:
                drawAnew = resize(event.xconfigure.width, event.xconfigure.height) || drawAnew;
                break;
            case Expose:
                drawAnew = true;
                break;
            case DestroyNotify:
                watchedWindowGone = true;
                break;
            default:
                break;
        }
    }
    return drawAnew;
}

shared::Presented SaverWindow::present(std::int64_t now, const shared::Picture& picture) {
    if (gone()) return {.shown = false, .next = std::numeric_limits<std::int64_t>::max()};
    const shared::Presented presented{.shown = true, .next = now + refreshInterval};
    if (frame_->image == nullptr) return presented;
    const RowSpan rows = scaler_.update(picture.pixels, picture.palette, picture.rows);
    if (picture.rows.all()) {
        scaler_.writeWindow(frame_->pixels(), frame_->pitch());
        put(0, 0, scaler_.windowWidth(), scaler_.windowHeight());
    } else if (!rows.empty()) {
        const PictureLayout& layout = scaler_.layout();
        std::uint32_t* band = frame_->pixels() + rows.first * frame_->pitch() / 4 + layout.x;
        scaler_.writeRows(rows, band, frame_->pitch());
        put(layout.x, rows.first, layout.width, rows.count());
    }
    return presented;
}

const Presenter::Watching& SaverWindow::watching() const {
    // A saver's window is another program's, drawn over a connection of the program's own
    // whose events (a new size, an exposure, the window's end) wake the show as they come:
    // SDL's events are then only the sound device's comings and goings. Its sound device takes
    // blocks so large that a tone's change a step late is still heard in time, and the step
    // only delays, by up to a step, the first change to a picture that has stood still.
    static constexpr Watching unattended{.attended = false,
                                         .pumpInterval = 500'000'000,
                                         .wakeStep = 100'000'000,
                                         .mutedWakeStep = 100'000'000,
                                         .audioBlock = posix::AudioOutput::unattendedBlock};
    return unattended;
}

void SaverWindow::put(int x, int y, int width, int height) {
    requestedSincePump_ = true;
    const auto w = static_cast<unsigned int>(width);
    const auto h = static_cast<unsigned int>(height);
    if (frame_->shared) {
        XShmPutImage(display_, window_, context_, frame_->image, x, y, x, y, w, h, False);
        // The server reads the shared pixels as it carries the request out: they may not
        // change before it has.
        XSync(display_, False);
    } else {
        XPutImage(display_, window_, context_, frame_->image, x, y, x, y, w, h);
        XFlush(display_);
    }
}

}  // namespace crescent::desktop
