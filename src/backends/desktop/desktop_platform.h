// The desktop: an SDL window for the graphics mode, the terminal the program was started from
// for the text mode, SDL key events for the keyboard, the audio device for the speaker and the
// wall clock for time. Everything runs on the main thread but the audio device's callback.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "backends/desktop/audio_output.h"
#include "backends/desktop/input_stream.h"
#include "backends/desktop/output_stream.h"
#include "backends/desktop/record_file.h"
#include "backends/desktop/saver_window.h"
#include "backends/desktop/start_options.h"
#include "backends/desktop/stream_kind.h"
#include "backends/desktop/terminal.h"
#include "backends/desktop/wall_clock.h"
#include "backends/desktop/window.h"
#include "backends/shared/real_time_clock.h"
#include "backends/shared/type_ahead.h"
#include "platform/platform.h"

namespace crescent::desktop {

class DesktopPlatform final : private platform::Display,
                              private platform::Keyboard,
                              private platform::Console,
                              private platform::Speaker,
                              private platform::Reporter,
                              private shared::RealTimeHost {
public:
    explicit DesktopPlatform(const StartOptions& options = {});
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    platform::Platform platform() {
        return platform::Platform{*this, *this, *this, showClock_, *this, *this};
    }

private:
    bool openGraphics(const platform::PixelBytes& pixels,
                      const platform::PaletteColours& palette) override;
    void closeGraphics() override;
    void invalidate() override {
        window_.invalidate();
        saver_.invalidate();
    }

    std::optional<platform::KeyEntry> takeKey() override { return keys_.take(); }
    bool isExtendedKind() const override { return true; }
    void awaitKeyPress() override;

    bool inputIsConsole() const override { return inputIsConsole_; }
    bool outputIsConsole() const override { return outputIsConsole_; }
    std::optional<std::uint8_t> readInputByte() override;
    void writeOutput(std::span<const std::uint8_t> bytes) override;
    void writeTextScreen(std::span<const std::uint8_t> bytes) override;

    void change(const platform::SpeakerChange& change) override { audio_.change(change); }

    platform::Reports reports() const override;

    // The host of the show's clock: the wall clock; reads the window's events when they are
    // due and presents a waiting change when the display's refresh is; a stop signal silences
    // the sound at once.
    std::int64_t now() const override { return clock_.nanoseconds(); }
    void keepAlive(std::int64_t now) override;
    void sleepUntil(std::int64_t wake) override;
    bool reported() const override { return reports().any(); }

    // Declared first, so it is made first and goes last: the signal handlers and SDL itself.
    struct Session {
        Session();
        ~Session();
    } session_;
    // In a screen saver's window (see SaverWindow) the saver owns the keyboard and the session:
    // the show takes no keys, leaves the terminal as it is (its interrupt key still works) and
    // writes nothing to it.
    const bool inSaver_;
    // The members below are torn down in the reverse order: the sound first, then the window,
    // then the terminal gets its settings back.
    std::optional<Terminal> terminal_;  // none in a saver's window
    // The null device, as a launcher gives it, is no input at all: keys come from the window,
    // as they do with a terminal. A file or a pipe is read a byte per key poll.
    const bool inputIsConsole_ = inSaver_ || terminal_->inputIsTerminal() || inputIsNullDevice();
    // Output nobody reads as text is no output at all: the show's text goes on the picture,
    // as with a terminal, and the show keeps a terminal start's timeline. In a saver's window
    // the show's text is drawn on the picture and nowhere else.
    const bool outputIsConsole_ = inSaver_ || terminal_->outputIsTerminal() || outputIsUnread();
    OutputStream output_;
    WallClock clock_;
    // Made before what writes to it and gone after it.
    const std::unique_ptr<shared::ShowRecord> record_ = recordAskedFor();
    shared::RealTimeClock showClock_{*this};
    shared::TypeAhead keys_;
    Window window_;
    SaverWindow saver_;
    AudioOutput audio_;
    // Whether the audio device is still to be opened, with the window.
    bool audioToOpen_;
    // The step of the grid the show's sleeps and the window system's turns keep to.
    const std::int64_t wakeStep_;
    std::int64_t nextPump_ = 0;
    // The saver's connection had something to read when the show last woke.
    bool saverReadable_ = false;
    bool closeRequested_ = false;
};

}  // namespace crescent::desktop
