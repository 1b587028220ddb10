// The desktop: an SDL window for the graphics mode, the terminal the program was started from
// for the text mode, SDL key events for the keyboard, the audio device for the speaker and the
// wall clock for time. Everything runs on the main thread but the audio device's callback.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/desktop/audio_output.h"
#include "platform/desktop/output_stream.h"
#include "platform/show_pace.h"
#include "platform/desktop/terminal.h"
#include "platform/type_ahead.h"
#include "platform/desktop/wall_clock.h"
#include "platform/desktop/window.h"
#include "platform/platform.h"

namespace crescent::platform {

class DesktopPlatform final : private Display,
                              private Keyboard,
                              private Console,
                              private Clock,
                              private Speaker {
public:
    DesktopPlatform();
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    Platform platform() { return Platform{*this, *this, *this, *this, *this}; }

private:
    bool openGraphics(const PixelBytes& pixels, const PaletteColours& palette) override;
    void closeGraphics() override;
    void invalidate() override { window_.invalidate(); }
    std::string failureReason() const override { return window_.failure(); }

    std::optional<KeyEntry> takeKey() override { return keys_.take(); }
    bool isExtendedKind() const override { return true; }
    void awaitKeyPress() override;

    bool inputIsConsole() const override { return terminal_.inputIsTerminal(); }
    bool outputIsConsole() const override { return terminal_.outputIsTerminal(); }
    std::optional<std::uint8_t> readInputByte() override;
    void writeOutput(std::span<const std::uint8_t> bytes) override { output_.write(bytes); }
    void writeTextScreen(std::span<const std::uint8_t> bytes) override;

    void spend(std::int64_t nanoseconds) override;
    std::int64_t nowPeriod() const override;
    void sleepUntilPeriod(std::int64_t period) override;

    void change(std::int64_t period, std::uint16_t divisor) override {
        audio_.change(period, divisor);
    }

    // Reads the window's events when they are due and presents a waiting change when the
    // display's refresh is; a stop signal silences the sound at once.
    void keepAlive(std::int64_t now);
    // Leaves the show the first time a stop signal or a close of the window is seen: through
    // `endProgram` and `requestExitPath`, each at most once.
    void leaveOnRequest();
    // Keeps alive, sleeping between, until the wall clock reaches `deadline` or `done` holds;
    // with `Leave::onRequest` it leaves the show meanwhile if asked to. Once a stop signal has
    // come, nothing waits any more: the program is to end promptly.
    enum class Leave { onRequest, never };
    void waitUntil(std::int64_t deadline, Leave leave, const std::function<bool()>& done);

    // Declared first, so it is made first and goes last: the signal handlers and SDL itself.
    struct Session {
        Session();
        ~Session();
    } session_;
    // The members below are torn down in the reverse order: the sound first, then the window,
    // then the terminal gets its settings back.
    Terminal terminal_;
    OutputStream output_;
    WallClock clock_;
    ShowPace pace_;
    TypeAhead keys_;
    Window window_{clock_};
    AudioOutput audio_{clock_};
    std::int64_t nextPump_ = 0;
    bool closeRequested_ = false;
    bool endRequested_ = false;
    bool exitRequested_ = false;
};

}  // namespace crescent::platform
