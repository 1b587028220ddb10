// A platform with no window and no sound device: a virtual clock, scripted keys, buffered
// console streams and recorded speaker changes. Every test and the capture tool run on it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/time_units.h"

namespace crescent::headless {

class HeadlessPlatform final : private platform::Display,
                               private platform::Keyboard,
                               private platform::Console,
                               private platform::Clock,
                               private platform::Speaker,
                               private platform::Reporter {
public:
    struct Options {
        bool displayAvailable = true;
        bool inputIsConsole = true;
        bool outputIsConsole = true;
        bool extendedKeyboard = true;
    };

    HeadlessPlatform() : HeadlessPlatform(Options{}) {}
    explicit HeadlessPlatform(Options options) : options_(options) {}

    platform::Platform platform() {
        return platform::Platform{*this, *this, *this, *this, *this, *this};
    }

    // Keys: entries typed into the type-ahead queue, oldest first.
    void typeKey(platform::KeyEntry entry) { keys_.push_back(entry); }
    void typeCharacter(std::uint8_t character, std::uint8_t scanCode = 0) {
        typeKey({character, scanCode});
    }
    const std::deque<platform::KeyEntry>& waitingKeys() const { return keys_; }
    int keyPrompts() const { return keyPrompts_; }

    // Console: redirected input bytes (their end is the end of input) and what was written.
    void feedInput(const std::string& bytes) {
        input_.insert(input_.end(), bytes.begin(), bytes.end());
    }
    const std::string& output() const { return output_; }
    const std::string& textScreen() const { return textScreen_; }

    // Display.
    bool graphicsOpen() const { return pixels_ != nullptr; }
    const platform::PixelBytes* shownPixels() const { return pixels_; }
    const platform::PaletteColours* shownPalette() const { return palette_; }
    std::int64_t invalidations() const { return invalidations_; }

    // Clock: virtual time, and a hook called after every advance (for frame capture).
    const platform::TimerTime& time() const { return time_; }
    std::function<void(const platform::TimerTime&)> afterAdvance;

    // Speaker: every change, in order.
    const std::vector<platform::SpeakerChange>& speakerChanges() const { return speakerChanges_; }

    // Reports: what the test says has happened outside the show, added to what was before;
    // and a hook called as each wait begins, where a test can report something in the middle
    // of exactly that wait.
    void report(const platform::Reports& happened) {
        reports_.stopAsked |= happened.stopAsked;
        reports_.windowClosed |= happened.windowClosed;
        reports_.displayLost |= happened.displayLost;
    }
    enum class WaitKind { spend, sleep, inputRead, keyPrompt };
    std::function<void(WaitKind)> beforeWait;

private:
    bool openGraphics(const platform::PixelBytes& pixels,
                      const platform::PaletteColours& palette) override;
    void closeGraphics() override;
    void invalidate() override { ++invalidations_; }

    std::optional<platform::KeyEntry> takeKey() override;
    bool isExtendedKind() const override { return options_.extendedKeyboard; }
    void awaitKeyPress() override;

    bool inputIsConsole() const override { return options_.inputIsConsole; }
    bool outputIsConsole() const override { return options_.outputIsConsole; }
    std::optional<std::uint8_t> readInputByte() override;
    void writeOutput(std::span<const std::uint8_t> bytes) override;
    void writeTextScreen(std::span<const std::uint8_t> bytes) override;

    void spend(std::int64_t nanoseconds) override;
    std::int64_t nowPeriod() const override { return time_.period(); }
    void sleepUntilPeriod(std::int64_t period) override;

    void change(const platform::SpeakerChange& change) override {
        speakerChanges_.push_back(change);
    }

    platform::Reports reports() const override { return reports_; }
    void waitBegins(WaitKind wait) {
        if (beforeWait) beforeWait(wait);
    }

    Options options_;
    std::deque<platform::KeyEntry> keys_;
    int keyPrompts_ = 0;
    std::deque<char> input_;
    std::string output_;
    std::string textScreen_;
    const platform::PixelBytes* pixels_ = nullptr;
    const platform::PaletteColours* palette_ = nullptr;
    std::int64_t invalidations_ = 0;
    platform::TimerTime time_;
    std::vector<platform::SpeakerChange> speakerChanges_;
    platform::Reports reports_;
};

}  // namespace crescent::headless
