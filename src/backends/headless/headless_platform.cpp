/*
 * Runs the show without real waiting: virtual time moves only in spend and sleepUntilPeriod, each
 * of which calls beforeWait, advances the clock, then calls afterAdvance. Input comes from queues
 * filled beforehand or from inside those hooks, and output piles up to be read back later.
 */
#include "backends/headless/headless_platform.h"

namespace crescent::headless {

bool HeadlessPlatform::openGraphics(const platform::PixelBytes& pixels,
                                    const platform::PaletteColours& palette) {
    if (!options_.displayAvailable) return false;
    // The addresses are kept, not copies, so both arrays must stay alive until closeGraphics.
    pixels_ = &pixels;
    palette_ = &palette;
    return true;
}

void HeadlessPlatform::closeGraphics() {
    pixels_ = nullptr;
    palette_ = nullptr;
}

std::optional<platform::KeyEntry> HeadlessPlatform::takeKey() {
    if (keys_.empty()) return std::nullopt;
    const platform::KeyEntry entry = keys_.front();
    keys_.pop_front();
    return entry;
}

void HeadlessPlatform::awaitKeyPress() {
    waitBegins(WaitKind::keyPrompt);
    // Scripted keys would otherwise leak into the prompt's wait: it takes none and never blocks.
    keys_.clear();
    ++keyPrompts_;
}

std::optional<std::uint8_t> HeadlessPlatform::readInputByte() {
    // The hook runs before the queue is looked at, so bytes it feeds or a report it makes count
    // for this very read. Once anything is reported, nothing is returned and the bytes stay
    // queued.
    waitBegins(WaitKind::inputRead);
    if (input_.empty() || reports_.any()) return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(input_.front());
    input_.pop_front();
    return byte;
}

void HeadlessPlatform::writeOutput(std::span<const std::uint8_t> bytes) {
    output_.append(bytes.begin(), bytes.end());
}

void HeadlessPlatform::writeTextScreen(std::span<const std::uint8_t> bytes) {
    textScreen_.append(bytes.begin(), bytes.end());
}

void HeadlessPlatform::spend(std::int64_t nanoseconds) {
    waitBegins(WaitKind::spend);
    time_.addNanoseconds(nanoseconds);
    if (afterAdvance) afterAdvance(time_);
}

void HeadlessPlatform::sleepUntilPeriod(std::int64_t period) {
    waitBegins(WaitKind::sleep);
    time_.advanceTo(period * platform::timerUnitsPerPeriod);
    if (afterAdvance) afterAdvance(time_);
}

}  // namespace crescent::headless
