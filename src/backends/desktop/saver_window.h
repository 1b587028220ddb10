// The show in a window another program made and owns: a screen saver's, or the root window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backends/desktop/presenter.h"
#include "backends/desktop/sharp_scaler.h"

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
class SaverWindow final : public Presenter {
public:
    // `windowId` 0: the saver's window, or the root window.
    explicit SaverWindow(unsigned long windowId);
    ~SaverWindow() override;
    SaverWindow(const SaverWindow&) = delete;
    SaverWindow& operator=(const SaverWindow&) = delete;

    // Starts drawing into the window. False, with the cause in `failure()`, when there is no
    // display or no such window, or the window's pixels are not true colour of 24 bits.
    bool open() override;
    // Stops drawing; the window stays as it is, its owner's.
    void close() override;
    bool isOpen() const override { return display_ != nullptr; }
    const std::string& failure() const override { return failure_; }
    // Presents at most once a refresh interval; every row sends the whole window, borders
    // and all. Nothing is drawn once the window is gone.
    shared::Presented present(std::int64_t now, const shared::Picture& picture) override;

    // SDL knows nothing of this window.
    bool windowEvent(const SDL_Event& /*event*/) override { return false; }
    // Reads the window's events, when any may have come: `connectionReadable` (the
    // connection's socket has data), or requests of the program's own went out since, whose
    // replies may have brought events in with them. A new size or an exposure has the window
    // drawn anew.
    bool pumpEvents(bool connectionReadable) override;
    bool gone() const override;
    // -1 while closed.
    int connection() const override;
    const Watching& watching() const override;

private:
    // The whole window's pixels as last presented, in an image X can take them from.
    struct Frame;

    bool fail(std::string cause);
    // Whether the window's size is new.
    bool resize(int width, int height);
    void put(int x, int y, int width, int height);

    const unsigned long asked_;
    std::string failure_;
    _XDisplay* display_ = nullptr;
    _XGC* context_ = nullptr;
    unsigned long window_ = 0;
    int depth_ = 0;
    void* visual_ = nullptr;
    SharpScaler scaler_;
    std::unique_ptr<Frame> frame_;
    // Requests went out since the events were last read: Xlib may hold events that came in
    // with their replies, which the socket no longer shows. Only this window's own calls
    // (opening, presenting) read from the connection outside the pump.
    bool requestedSincePump_ = false;
};

}  // namespace crescent::desktop
