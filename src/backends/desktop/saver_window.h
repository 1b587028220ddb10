// The show in a window another program made and owns: a screen saver's, or the root window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backends/desktop/sharp_scaler.h"
#include "backends/desktop/wall_clock.h"
#include "backends/shared/picture_changes.h"
#include "platform/platform.h"

// Xlib's own types, declared so that its macros (None, True, Bool...) stay out of this header.
struct _XDisplay;
struct _XGC;

namespace crescent::desktop {

// XScreenSaver names its window in XSCREENSAVER_WINDOW; MATE's screensaver and the settings'
// previews pass a window's id; without either the show goes on the root window, or on the
// virtual root where the window manager marks one. The window is drawn with X directly, over a
// connection of the program's own: SDL would take a window it is handed for its own, asking for
// its keys and changing its attributes, where here the saver keeps the input and the window.
// The picture is scaled on the CPU as in the program's own window (see SharpScaler), only the
// rows that changed are sent (through memory shared with the X server where it offers that),
// and the picture follows the window's size.
class SaverWindow {
public:
    // `windowId` 0: the saver's window, or the root window.
    SaverWindow(const WallClock& clock, unsigned long windowId);
    ~SaverWindow();
    SaverWindow(const SaverWindow&) = delete;
    SaverWindow& operator=(const SaverWindow&) = delete;

    // Starts drawing into the window, `pixels` through `palette` read at each presentation.
    // False, with the cause in `failure()`, when there is no display or no such window, or
    // the window's pixels are not true colour of 24 bits.
    bool open(const platform::PixelBytes& pixels, const platform::PaletteColours& palette);
    // Stops drawing; the window stays as it is, its owner's.
    void close();
    bool isOpen() const { return display_ != nullptr; }
    const std::string& failure() const { return failure_; }

    void invalidate() { changed_ = true; }
    // Presents a waiting change once a refresh interval has passed since the last one.
    void presentIfDue(std::int64_t now);
    // The wall time of the next presentation; never, while no change is waiting.
    std::int64_t nextPresentation() const;
    // Whether the picture has been drawn in the window since it was opened.
    bool presentedYet() const { return presentedYet_; }

    // Reads the window's events, when any may have come: `connectionReadable` (the
    // connection's socket has data), or requests of the program's own went out since, whose
    // replies may have brought events in with them. A new size or an exposure has the window
    // drawn anew.
    void pumpEvents(bool connectionReadable);
    // The window's owner has destroyed it: nothing is drawn any more.
    bool gone() const;
    // The connection's socket, readable when an event may be waiting; -1 while closed.
    int connection() const;

private:
    // The whole window's pixels as last presented, in an image X can take them from.
    struct Frame;

    bool fail(std::string cause);
    void resize(int width, int height);
    void put(int x, int y, int width, int height);

    const WallClock& clock_;
    const unsigned long asked_;
    std::string failure_;
    _XDisplay* display_ = nullptr;
    _XGC* context_ = nullptr;
    unsigned long window_ = 0;
    int depth_ = 0;
    void* visual_ = nullptr;
    const platform::PixelBytes* pixels_ = nullptr;
    const platform::PaletteColours* palette_ = nullptr;
    shared::PictureChanges changes_;
    SharpScaler scaler_;
    std::unique_ptr<Frame> frame_;
    bool changed_ = false;
    bool presentedYet_ = false;
    bool whole_ = true;  // every pixel of the window is to be sent, not just changed rows
    // Requests went out since the events were last read: Xlib may hold events that came in
    // with their replies, which the socket no longer shows. Only this window's own calls
    // (opening, presenting) read from the connection outside the pump.
    bool requestedSincePump_ = false;
    std::int64_t nextPresentation_ = 0;
};

}  // namespace crescent::desktop
