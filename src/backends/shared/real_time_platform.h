// The contract of platform.h, implemented once for every backend that shows the show as it
// happens, over the backend's host (host.h).
#pragma once

#include <cstdint>
#include <optional>

#include "backends/shared/host.h"
#include "backends/shared/picture_changes.h"
#include "backends/shared/real_time_clock.h"
#include "backends/shared/show_record.h"
#include "backends/shared/type_ahead.h"
#include "platform/platform.h"

namespace crescent::shared {

// What the host's standard streams are, fixed for the run.
struct Streams {
    bool inputIsConsole = true;
    bool outputIsConsole = true;
};

// Owns the real-time clock, the type-ahead queue, the changed rows and the reports; keeps the
// key policy: the Pause key holds the show until the next key press, which goes no further; a
// shift key or lock alone, and the keyboard's repeats of a key held down, do not end the hold
// (a key held since before the pause, Pause itself among them, is no new press); outside a
// pause the repeats are typed, as the PC's keyboard types them; Ctrl+Pause is Ctrl+Break.
class RealTimePlatform final : private platform::Display,
                               private platform::Keyboard,
                               private platform::Console,
                               private platform::Speaker,
                               private platform::Reporter,
                               private RealTimeHost,
                               private HostEvents {
public:
    // `record`, when given, learns when the first picture was shown and what the pace let go.
    RealTimePlatform(Host& host, Streams streams, ShowRecord* record = nullptr);
    RealTimePlatform(const RealTimePlatform&) = delete;
    RealTimePlatform& operator=(const RealTimePlatform&) = delete;

    platform::Platform platform() {
        return platform::Platform{*this, *this, *this, clock_, *this, *this};
    }
    // The host's own ways to hold the show (the page's pause control) go through its clock.
    RealTimeClock& clock() { return clock_; }

private:
    bool openGraphics(const platform::PixelBytes& pixels,
                      const platform::PaletteColours& palette) override;
    void closeGraphics() override;
    void invalidate() override { changed_ = true; }

    std::optional<platform::KeyEntry> takeKey() override { return keys_.take(); }
    bool isExtendedKind() const override { return true; }
    void awaitKeyPress() override;

    bool inputIsConsole() const override { return streams_.inputIsConsole; }
    bool outputIsConsole() const override { return streams_.outputIsConsole; }
    std::optional<std::uint8_t> readInputByte() override;
    void writeOutput(std::span<const std::uint8_t> bytes) override { host_.writeText(bytes); }
    void writeTextScreen(std::span<const std::uint8_t> bytes) override;

    void change(const platform::SpeakerChange& change) override { host_.change(change); }

    platform::Reports reports() const override { return reports_; }

    std::int64_t now() const override { return host_.now(); }
    void keepAlive(std::int64_t now) override;
    void sleepUntil(std::int64_t wake) override;
    bool reported() const override { return reports_.any(); }

    void keyPressed(const KeyPress& press) override;
    void report(const platform::Reports& reports) override;
    void visible(bool visible) override;
    void pictureLost() override;

    void pause(bool paused);
    // Keeps the host alive for a wait of the host's own; false once anything is reported.
    bool keepWaiting();

    Host& host_;
    const Streams streams_;
    RealTimeClock clock_{*this};
    TypeAhead keys_;
    platform::Reports reports_;

    const platform::PixelBytes* pixels_ = nullptr;  // while the picture is open
    const platform::PaletteColours* palette_ = nullptr;
    PictureChanges changes_;
    ChangedRows unshown_;  // rows taken for a presentation the host could not make yet
    bool changed_ = false;
    std::int64_t nextPresentation_ = 0;
};

}  // namespace crescent::shared
