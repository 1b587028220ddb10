#include "backends/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "backends/web/page_bridge.h"
#include "backends/web/page_keys.h"
#include "platform/colour_widening.h"

namespace crescent::web {

namespace {

// However busy the show is, the page gets the thread back this often, so that its frames,
// keys and sound keep coming.
constexpr std::int64_t yieldInterval = 8'000'000;  // ns
// A long wait is slept in steps of at most this, so that what it waits for is seen promptly.
constexpr std::int64_t longestSleep = 20'000'000;  // ns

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
    if (showClock_.isHeld(shared::HoldReason::paused)) {
        if (!isShiftOrLock(*position)) pagePaused(false);
        return true;
    }
    // Ctrl+Pause is Ctrl+Break, a key of the show's.
    if (*position == KeyPosition::pause && (modifierBits & PageModifierBits::control) == 0) {
        pagePaused(true);
        return true;
    }
    if (const std::optional<platform::KeyEntry> entry =
            shared::pcKeyEntry(*position, keyModifiersOf(modifierBits))) {
        keys_.type(*entry);
    }
    return true;
}

const std::uint8_t* WebPlatform::pageFrame() {
    if (pixels_ == nullptr || !changed_) return nullptr;
    convertPixels<platform::rgbaWordOf>(*pixels_, *palette_, rgba_.data(),
                                        platform::screenWidth * 4);
    changed_ = false;
    return reinterpret_cast<const std::uint8_t*>(rgba_.data());
}

void WebPlatform::pageKeepRecord() {
    record_.emplace([](std::string_view line) { crescent_page_record(std::string(line).c_str()); });
    showClock_.recordTo(&*record_);
}

void WebPlatform::pageVisible(bool visible) {
    if (visible) {
        showClock_.release(shared::HoldReason::hidden);
    } else {
        showClock_.hold(shared::HoldReason::hidden);
    }
    tellSoundHeld();
}

void WebPlatform::pagePaused(bool paused) {
    if (paused == showClock_.isHeld(shared::HoldReason::paused)) return;
    if (paused) {
        showClock_.hold(shared::HoldReason::paused);
    } else {
        showClock_.release(shared::HoldReason::paused);
    }
    crescent_page_paused(paused ? 1 : 0);
    tellSoundHeld();
}

void WebPlatform::tellSoundHeld() {
    const bool held = showClock_.isHeld(shared::HoldReason::hidden) ||
                      showClock_.isHeld(shared::HoldReason::paused);
    if (held == soundHeld_) return;
    soundHeld_ = held;
    crescent_page_sound_held(held ? 1 : 0);
}

bool WebPlatform::openGraphics(const platform::PixelBytes& pixels,
                               const platform::PaletteColours& palette) {
    if (crescent_page_open_graphics() == 0) {
        // The show reports the failure as the PC would; this line, in the browser's console,
        // says what really went wrong.
        std::fputs("crescent: the page has no 2D canvas to draw on\n", stderr);
        return false;
    }
    pixels_ = &pixels;
    palette_ = &palette;
    changed_ = true;
    showClock_.awaitFirstPicture();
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
    showClock_.waitFor([this] { return !keys_.empty(); });
    keys_.clear();
}

void WebPlatform::writeTextScreen(std::span<const std::uint8_t> bytes) {
    terminal_.write(bytes);
    crescent_page_show_text(terminal_.utf8().c_str());
}

void WebPlatform::change(const platform::SpeakerChange& change) {
    if (soundRunning_) {
        crescent_page_speaker_change(static_cast<double>(change.period), change.divisor,
                                     change.periods);
    }
}

void WebPlatform::keepAlive(std::int64_t now) {
    if (now - lastYield_ >= yieldInterval) sleepFor(0);
}

void WebPlatform::sleepUntil(std::int64_t wake) {
    // A keep-alive's yield may already have taken the page past `wake`.
    sleepFor(std::clamp<std::int64_t>(wake - now(), 0, longestSleep));
}

void WebPlatform::sleepFor(std::int64_t nanoseconds) {
    // Whole milliseconds, rounded up: the page's timers count no finer.
    emscripten_sleep(static_cast<unsigned>((nanoseconds + 999'999) / 1'000'000));
    lastYield_ = now();
}

}  // namespace crescent::web
