// The browser: a canvas for the graphics mode, a text element for the text mode, the page's
// key events for the keyboard, an AudioWorklet for the speaker and performance.now() for time.
//
// The show runs on the page's only thread. Whenever it waits it sleeps (asyncify unwinds it
// back to the browser), and the page's event handlers, animation frames and audio callbacks
// run in those gaps, calling the `page...` methods below. Nothing runs at the same time as
// anything else, so nothing here needs a lock. The speaker's changes go to the page's audio
// thread, which renders them on its own (speaker_worklet.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "backends/shared/real_time_clock.h"
#include "backends/shared/show_record.h"
#include "backends/shared/type_ahead.h"
#include "backends/web/page_clock.h"
#include "backends/web/page_terminal.h"
#include "platform/platform.h"

namespace crescent::web {

class WebPlatform final : private platform::Display,
                          private platform::Keyboard,
                          private platform::Console,
                          private platform::Speaker,
                          private platform::Reporter,
                          private shared::RealTimeHost {
public:
    WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    platform::Platform platform() {
        return platform::Platform{*this, *this, *this, showClock_, *this, *this};
    }

    // A key went down: `code` is the event's physical key name and `modifierBits` its
    // PageModifierBits. Returns whether the page should keep the key from the browser.
    bool pageKeyDown(std::string_view code, int modifierBits);

    // An animation frame is due: the RGBA pixels to put on the canvas, or nothing when the
    // picture has not changed since the last frame (or the canvas is not shown).
    const std::uint8_t* pageFrame();
    // The first pixels `pageFrame` gave have been painted: the show starts with them.
    void pagePictureShown() { showClock_.firstPictureShown(); }

    // From now on the show's clock writes its record (shared::ShowRecord: when the picture was
    // first shown, the arrears let go) to the page, for a test that asked the page for it.
    void pageKeepRecord();

    // The page's audio began running, or it stopped. While it does not run, the speaker's
    // changes are not handed over.
    void pageSoundStarted() { soundRunning_ = true; }
    void pageSoundStopped() { soundRunning_ = false; }
    // The page was hidden or shown again: while hidden, the show's time stands still, so no
    // tone starts, not even one the show handed the audio thread just before; the one
    // sounding ends on its own, and the next one sounds whole once the page is seen again.
    void pageVisible(bool visible);
    // The visitor paused the show, or resumed it: a paused show is held exactly as a hidden
    // page's is. The Pause key pauses it too, and the next key resumes it and goes no further.
    void pagePaused(bool paused);
    // The visitor pressed End: the page's way of closing the show's window, answered by the
    // show's exit path as soon as the show next looks, whatever keys are waiting.
    void pageEnd() { endAsked_ = true; }

private:
    bool openGraphics(const platform::PixelBytes& pixels,
                      const platform::PaletteColours& palette) override;
    void closeGraphics() override;
    void invalidate() override { changed_ = true; }

    std::optional<platform::KeyEntry> takeKey() override { return keys_.take(); }
    bool isExtendedKind() const override { return true; }
    void awaitKeyPress() override;

    // A page has no redirected streams: both are the console, and output shows on the text
    // screen.
    bool inputIsConsole() const override { return true; }
    bool outputIsConsole() const override { return true; }
    std::optional<std::uint8_t> readInputByte() override { return std::nullopt; }
    void writeOutput(std::span<const std::uint8_t> bytes) override { writeTextScreen(bytes); }
    void writeTextScreen(std::span<const std::uint8_t> bytes) override;

    void change(const platform::SpeakerChange& change) override;

    // A page has no signals to stop it; End is its window's close.
    platform::Reports reports() const override { return {.windowClosed = endAsked_}; }

    // The host of the show's clock: nanoseconds since the platform was made, on the page's
    // monotonic clock; the page's own work runs whenever the show sleeps, so keeping it alive
    // is giving it the thread back often enough.
    std::int64_t now() const override;
    void keepAlive(std::int64_t now) override;
    void sleepUntil(std::int64_t wake) override;
    bool reported() const override { return endAsked_; }
    void sleepFor(std::int64_t nanoseconds);
    // Tells the page whether the show's time stands still for the visitor (paused, or the page
    // hidden), when that changes.
    void tellSoundHeld();

    PageClock clock_;
    std::int64_t lastYield_ = 0;
    std::optional<shared::ShowRecord> record_;
    shared::RealTimeClock showClock_{*this};
    shared::TypeAhead keys_;
    PageTerminal terminal_;

    const platform::PixelBytes* pixels_ = nullptr;
    const platform::PaletteColours* palette_ = nullptr;
    bool changed_ = false;
    std::array<std::uint32_t, platform::pixelCount> rgba_{};

    bool soundRunning_ = false;
    bool soundHeld_ = false;
    bool endAsked_ = false;
};

}  // namespace crescent::web
