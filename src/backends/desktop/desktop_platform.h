// The desktop: an SDL window for the graphics mode, the terminal the program was started from
// for the text mode, SDL key events for the keyboard, the audio device for the speaker and the
// wall clock for time. Everything runs on the main thread but the audio device's callback.
#pragma once

#include <cstdint>
#include <functional>

#include "backends/desktop/audio_output.h"
#include "backends/desktop/input_stream.h"
#include "backends/desktop/output_stream.h"
#include "backends/desktop/start_options.h"
#include "backends/desktop/terminal.h"
#include "backends/desktop/wall_clock.h"
#include "backends/desktop/window.h"
#include "platform/platform.h"
#include "backends/shared/show_pace.h"
#include "backends/shared/type_ahead.h"

namespace crescent::desktop {

using namespace platform;

class DesktopPlatform final : private Display,
                              private Keyboard,
                              private Console,
                              private Clock,
                              private Speaker,
                              private Reporter {
public:
    explicit DesktopPlatform(const StartOptions& options = {});
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    Platform platform() { return Platform{*this, *this, *this, *this, *this, *this}; }
    // The speaker's device, for a test build that reads what its sound did.
    const AudioOutput& audio() const { return audio_; }

private:
    bool openGraphics(const PixelBytes& pixels, const PaletteColours& palette) override;
    void closeGraphics() override;
    void invalidate() override { window_.invalidate(); }

    std::optional<KeyEntry> takeKey() override { return keys_.take(); }
    bool isExtendedKind() const override { return true; }
    void awaitKeyPress() override;

    bool inputIsConsole() const override { return inputIsConsole_; }
    bool outputIsConsole() const override { return terminal_.outputIsTerminal(); }
    std::optional<std::uint8_t> readInputByte() override;
    void writeOutput(std::span<const std::uint8_t> bytes) override { output_.write(bytes); }
    void writeTextScreen(std::span<const std::uint8_t> bytes) override;

    void spend(std::int64_t nanoseconds) override;
    std::int64_t nowPeriod() const override;
    void sleepUntilPeriod(std::int64_t period) override;

    void change(const SpeakerChange& change) override { audio_.change(change); }

    Reports reports() const override;

    // Reads the window's events when they are due and presents a waiting change when the
    // display's refresh is; a stop signal silences the sound at once.
    void keepAlive(std::int64_t now);
    // Keeps alive, sleeping between, until the wall clock reaches `deadline` or `done` holds.
    // Once anything is reported nothing waits any more: the program has it to answer.
    void waitUntil(std::int64_t deadline, const std::function<bool()>& done);

    // Declared first, so it is made first and goes last: the signal handlers and SDL itself.
    struct Session {
        Session();
        ~Session();
    } session_;
    // The members below are torn down in the reverse order: the sound first, then the window,
    // then the terminal gets its settings back.
    Terminal terminal_;
    // The null device, as a launcher gives it, is no input at all: keys come from the window,
    // as they do with a terminal. A file or a pipe is read a byte per key poll.
    const bool inputIsConsole_ = terminal_.inputIsTerminal() || inputIsNullDevice();
    OutputStream output_;
    WallClock clock_;
    realtime::ShowPace pace_;
    realtime::TypeAhead keys_;
    Window window_;
    AudioOutput audio_;
    std::int64_t nextPump_ = 0;
    bool closeRequested_ = false;
};

}  // namespace crescent::desktop
