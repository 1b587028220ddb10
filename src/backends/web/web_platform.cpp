#include "backends/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "backends/web/page_bridge.h"
#include "backends/web/page_keys.h"
#include "platform/colour_widening.h"
#include "platform/time_units.h"

namespace crescent::web {

namespace {

// However busy the show is, the page gets the thread back this often, so that its frames,
// keys and sound keep coming.
constexpr std::int64_t yieldInterval = 8'000'000;  // ns
// A long wait is slept in steps of at most this, so that what it waits for is seen promptly.
constexpr std::int64_t longestSleep = 20'000'000;  // ns
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

// The keys that only change what other keys mean: on their own they resume no paused show.
bool isShiftOrLock(KeyPosition position) {
    return position >= KeyPosition::leftControl || position == KeyPosition::capsLock ||
           position == KeyPosition::numLock || position == KeyPosition::scrollLock;
}

}  // namespace

WebPlatform::WebPlatform() : clock_(emscripten_get_now()) {}

std::int64_t WebPlatform::now() const {
    return clock_.nanosecondsAt(emscripten_get_now());
}

bool WebPlatform::pageKeyDown(std::string_view code, int modifierBits) {
    const std::optional<KeyPosition> position = keyPositionOf(code);
    if (!position || leftToBrowser(*position, modifierBits)) return false;
    if (paused_) {
        if (!isShiftOrLock(*position)) pagePaused(false);
        return true;
    }
    // Ctrl+Pause is Ctrl+Break, a key of the show's.
    if (*position == KeyPosition::pause && (modifierBits & PageModifierBits::control) == 0) {
        pagePaused(true);
        return true;
    }
    if (const std::optional<KeyEntry> entry =
            realtime::pcKeyEntry(*position, keyModifiersOf(modifierBits))) {
        keys_.type(*entry);
    }
    return true;
}

const std::uint8_t* WebPlatform::pageFrame() {
    if (pixels_ == nullptr || !changed_) return nullptr;
    convertPixels<rgbaWordOf>(*pixels_, *palette_, rgba_.data(), screenWidth * 4);
    changed_ = false;
    return reinterpret_cast<const std::uint8_t*>(rgba_.data());
}

void WebPlatform::pageVisible(bool visible) {
    hidden_ = !visible;
    updateHold();
}

void WebPlatform::pagePaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    updateHold();
    crescent_page_paused(paused ? 1 : 0);
}

void WebPlatform::updateHold() {
    if (hidden_ || paused_) {
        clock_.hidden(emscripten_get_now());
    } else {
        clock_.shown(emscripten_get_now());
    }
}

bool WebPlatform::openGraphics(const PixelBytes& pixels, const PaletteColours& palette) {
    if (crescent_page_open_graphics() == 0) {
        // The show reports the failure as the PC would; this line, in the browser's console,
        // says what really went wrong.
        std::fputs("crescent: the page has no 2D canvas to draw on\n", stderr);
        return false;
    }
    pixels_ = &pixels;
    palette_ = &palette;
    changed_ = true;
    return true;
}

void WebPlatform::closeGraphics() {
    if (pixels_ == nullptr) return;
    crescent_page_close_graphics();
    pixels_ = nullptr;
    palette_ = nullptr;
}

void WebPlatform::awaitKeyPress() {
    keys_.clear();
    waitUntil(never, [this] { return !keys_.empty(); });
    keys_.clear();
    pace_.waited(now());
}

void WebPlatform::writeTextScreen(std::span<const std::uint8_t> bytes) {
    text_.write(bytes);
    crescent_page_show_text(text_.utf8().c_str());
}

void WebPlatform::spend(std::int64_t nanoseconds) {
    const std::int64_t current = now();
    const std::int64_t resumeAt = pace_.spend(nanoseconds, current);
    if (resumeAt > current) {
        waitUntil(resumeAt, [] { return false; });
    } else if (current - lastYield_ >= yieldInterval) {
        sleepFor(0);
    }
}

std::int64_t WebPlatform::nowPeriod() const {
    return periodAt(pace_.time());
}

void WebPlatform::sleepUntilPeriod(std::int64_t period) {
    waitUntil(pace_.reach(startOfPeriod(period), now()), [] { return false; });
}

void WebPlatform::change(const SpeakerChange& change) {
    if (soundRunning_) {
        crescent_page_speaker_change(static_cast<double>(change.period), change.divisor,
                                     change.periods);
    }
}

void WebPlatform::waitUntil(std::int64_t deadline, const std::function<bool()>& done) {
    for (;;) {
        const std::int64_t current = now();
        if (current >= deadline || reports().any() || done()) return;
        sleepFor(std::min(deadline - current, longestSleep));
    }
}

void WebPlatform::sleepFor(std::int64_t nanoseconds) {
    // Whole milliseconds, rounded up: the page's timers count no finer.
    emscripten_sleep(static_cast<unsigned>((nanoseconds + 999'999) / 1'000'000));
    lastYield_ = now();
}

}  // namespace crescent::web
