// The desktop: an SDL window, or a screen saver's, for the graphics mode, the terminal the
// program was started from for the text mode, SDL key events for the keyboard, the audio device
// for the speaker and the wall clock for time: the host of a shared::RealTimePlatform. Everything
// runs on the main thread but the audio device's callback.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "backends/desktop/presenter.h"
#include "backends/desktop/start_options.h"
#include "backends/posix/audio_output.h"
#include "backends/posix/output_stream.h"
#include "backends/posix/record_file.h"
#include "backends/posix/terminal.h"
#include "backends/posix/wall_clock.h"
#include "backends/shared/real_time_platform.h"
#include "platform/platform.h"

namespace crescent::desktop {

class DesktopPlatform final : private shared::Host {
public:
    explicit DesktopPlatform(const StartOptions& options = {});
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    platform::Platform platform() { return realTime_.platform(); }

private:
    // The wall clock; sleeps on a grid of the presenter's step, waking early for a stop signal
    // or the presenter's own connection; reads SDL's events at the presenter's interval; a stop
    // signal silences the sound at once.
    std::int64_t now() const override { return clock_.nanoseconds(); }
    void sleepUntil(std::int64_t wake, std::int64_t picture) override;
    void pumpEvents(std::int64_t now, shared::HostEvents& events) override;
    // The sound comes with the picture.
    bool openPicture() override;
    void closePicture() override { presenter_->close(); }
    shared::Presented present(std::int64_t now, const shared::Picture& picture) override {
        return presenter_->present(now, picture);
    }
    void writeText(std::span<const std::uint8_t> bytes) override;
    std::optional<std::uint8_t> readInputByte(const std::function<bool()>& keepWaiting) override;
    void awaitKeyWithoutPicture(const std::function<bool()>& keepWaiting) override;
    void change(const platform::SpeakerChange& change) override { audio_.change(change); }

    // Declared first, so it is made first and goes last: the signal handlers and SDL itself.
    struct Session {
        Session();
        ~Session();
    } session_;
    posix::WallClock clock_;
    // Chosen once, at start: the program's own window or a saver's.
    const std::unique_ptr<Presenter> presenter_;
    const Presenter::Watching& watching_;
    // The members below are torn down in the reverse order: the sound first, then the window,
    // then the terminal gets its settings back. A show nobody attends has no terminal of its
    // own and writes no text.
    std::optional<posix::Terminal> terminal_;
    std::optional<posix::OutputStream> output_;
    // Made before what writes to it and gone after it.
    const std::unique_ptr<shared::ShowRecord> record_ = posix::recordAskedFor();
    posix::AudioOutput audio_;
    // Whether the audio device is still to be opened, with the picture.
    bool audioToOpen_;
    // The step of the grid the show's sleeps and the window system's turns keep to.
    const std::int64_t wakeStep_;
    std::int64_t nextPump_ = 0;
    // The presenter's connection had something to read when the show last woke.
    bool connectionReadable_ = false;
    bool closeRequested_ = false;
    shared::RealTimePlatform realTime_;
};

}  // namespace crescent::desktop
