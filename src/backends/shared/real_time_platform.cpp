/*
 * Drives one host from the clock's waits: keepAlive pumps events, which return to this object as
 * key presses, reports and visibility changes, and then presents the picture if one is owed.
 * changed_ says that a presentation is owed, unshown_ gathers its rows until one succeeds, and
 * nextPresentation_ is the earliest host time for it. Blocking reads run the same cycle through
 * keepWaiting.
 */
#include "backends/shared/real_time_platform.h"

#include <string>

#include "backends/shared/cp437.h"

namespace crescent::shared {

RealTimePlatform::RealTimePlatform(Host& host, Streams streams, ShowRecord* record)
    : host_(host), streams_(streams) {
    clock_.recordTo(record);
}

bool RealTimePlatform::openGraphics(const platform::PixelBytes& pixels,
                                    const platform::PaletteColours& palette) {
    if (!host_.openPicture()) return false;
    // Only the addresses are kept, so both arrays must stay alive until closeGraphics.
    pixels_ = &pixels;
    palette_ = &palette;
    changes_.forget();
    unshown_.reset();
    changed_ = true;
    nextPresentation_ = 0;
    clock_.awaitFirstPicture();
    return true;
}

void RealTimePlatform::closeGraphics() {
    if (pixels_ == nullptr) return;
    host_.closePicture();
    pixels_ = nullptr;
    palette_ = nullptr;
}

void RealTimePlatform::awaitKeyPress() {
    if (pixels_ != nullptr) {
        // Keys typed earlier must not answer the prompt, and the key that does must not reach a
        // later read.
        keys_.clear();
        // Closing the picture answers the prompt as well as a key does: it is reported.
        clock_.waitFor([this] { return !keys_.empty(); });
        keys_.clear();
    } else {
        host_.awaitKeyWithoutPicture([this] { return keepWaiting(); });
        clock_.waited();
    }
}

std::optional<std::uint8_t> RealTimePlatform::readInputByte() {
    const std::optional<std::uint8_t> byte = host_.readInputByte([this] { return keepWaiting(); });
    clock_.waited();
    return byte;
}

void RealTimePlatform::writeTextScreen(std::span<const std::uint8_t> bytes) {
    const std::string text = cp437ToUtf8(bytes);
    host_.writeText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool RealTimePlatform::keepWaiting() {
    // Events are pumped before the test, so a report that arrives in this round already ends the
    // wait.
    keepAlive(now());
    return !reports_.any();
}

void RealTimePlatform::keepAlive(std::int64_t now) {
    host_.pumpEvents(now, *this);
    if (pixels_ == nullptr || !changed_ || now < nextPresentation_) return;
    // take() forgets a difference once it is returned, hence the OR: if row 5 is refused and row 9
    // changes next, both are offered.
    unshown_ |= changes_.take(*pixels_, *palette_);
    const Presented presented = host_.present(
        now, Picture{*pixels_, *palette_, unshown_, clock_.isHeld(HoldReason::paused)});
    nextPresentation_ = presented.next;
    // changed_ stays set here, so sleepUntil wakes for another try at nextPresentation_.
    if (!presented.shown) return;
    changed_ = false;
    unshown_.reset();
    clock_.firstPictureShown();
}

void RealTimePlatform::sleepUntil(std::int64_t wake) {
    const bool pictureDue = pixels_ != nullptr && changed_;
    host_.sleepUntil(wake, pictureDue ? nextPresentation_ : RealTimeClock::never);
}

void RealTimePlatform::keyPressed(const KeyPress& press) {
    if (clock_.isHeld(HoldReason::paused)) {
        // The press that ends the pause goes no further, as on the PC: it is not the show's.
        if (press.repeat == KeyRepeat::pressed && !isModifierKey(press.position)) pause(false);
        return;
    }
    if (press.position == KeyPosition::pause && !press.modifiers.control) {
        pause(true);
        return;
    }
    // Ctrl+Pause gets this far and queues its table entry; keys without an entry are dropped.
    if (const std::optional<platform::KeyEntry> entry = pcKeyEntry(press.position, press.modifiers))
        keys_.type(*entry);
}

void RealTimePlatform::pause(bool paused) {
    if (paused) {
        clock_.hold(HoldReason::paused);
    } else {
        clock_.release(HoldReason::paused);
    }
    // The picture says so (a window's title): presented again, though no pixel changed.
    changed_ = true;
}

void RealTimePlatform::report(const platform::Reports& reports) {
    // Merged with OR, so a later report with a flag unset cannot withdraw an earlier one.
    reports_.stopAsked = reports_.stopAsked || reports.stopAsked;
    reports_.windowClosed = reports_.windowClosed || reports.windowClosed;
    reports_.displayLost = reports_.displayLost || reports.displayLost;
}

void RealTimePlatform::pictureLost() {
    changes_.forget();
    changed_ = true;
}

void RealTimePlatform::visible(bool visible) {
    if (visible) {
        clock_.release(HoldReason::hidden);
    } else {
        clock_.hold(HoldReason::hidden);
    }
}

}  // namespace crescent::shared
