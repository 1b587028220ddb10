#include "backends/desktop/desktop_platform.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "backends/desktop/display_connection.h"
#include "backends/desktop/event_pump.h"
#include "backends/desktop/saver_window.h"
#include "backends/desktop/window.h"
#include "backends/posix/input_stream.h"
#include "backends/posix/library_chatter.h"
#include "backends/posix/signals.h"
#include "backends/posix/stream_kind.h"
#include "backends/posix/wakeful_sleep.h"

namespace crescent::desktop {

namespace {

std::unique_ptr<Presenter> presenterFor(const StartOptions& options,
                                        const posix::WallClock& clock) {
    if (options.window == WindowStart::saver) {
        return std::make_unique<SaverWindow>(options.saverWindow);
    }
    return std::make_unique<Window>(clock, options.window);
}

// The null device, as a launcher gives it, is no input at all: keys come from the window,
// as they do with a terminal. A file or a pipe is read a byte per key poll. Output nobody
// reads as text is no output at all: the show's text goes on the picture, as with a terminal,
// and the show keeps a terminal start's timeline. Without a terminal of its own (a saver's
// window) the show's text is drawn on the picture and nowhere else.
shared::Streams streamsOf(const std::optional<posix::Terminal>& terminal) {
    if (!terminal) return {};
    return {.inputIsConsole = terminal->inputIsTerminal() || posix::inputIsNullDevice(),
            .outputIsConsole = terminal->outputIsTerminal() || posix::outputIsUnread()};
}

}  // namespace

DesktopPlatform::Session::Session() {
    posix::installSignalHandlers();
    // The signals are the platform's own: SDL would turn SIGINT and SIGTERM into a quit event,
    // which is the window's close, not the orderly end a signal asks for.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(SDL_INIT_EVENTS);
}

DesktopPlatform::Session::~Session() {
    // Quitting SDL's video on a display that has refused the program could wait for ever.
    if (displayLost()) return;
    // Some libraries have a last word of their own as they go (the sound server's client).
    const posix::LibraryChatterMuted quiet;
    SDL_Quit();
}

DesktopPlatform::DesktopPlatform(const StartOptions& options)
    : presenter_(presenterFor(options, clock_)),
      watching_(presenter_->watching()),
      terminal_(watching_.attended ? std::make_optional<posix::Terminal>() : std::nullopt),
      output_(watching_.attended ? std::make_optional<posix::OutputStream>() : std::nullopt),
      audioToOpen_(options.sound == SoundStart::audioDevice),
      wakeStep_(options.sound == SoundStart::mute ? watching_.mutedWakeStep : watching_.wakeStep),
      realTime_(*this, streamsOf(terminal_), record_.get()) {
    audio_.recordTo(record_.get());
}

DesktopPlatform::~DesktopPlatform() {
    audio_.close();
    presenter_->close();
    posix::Terminal::restore();
}

bool DesktopPlatform::openPicture() {
    if (!presenter_->open()) {
        // The show reports the failure as the PC would; this line says what really went wrong.
        std::fprintf(stderr, "crescent: %s\n", presenter_->failure().c_str());
        return false;
    }
    // Where no picture can be made no show runs, and nothing is said about a sound device.
    // Muted, the tone engine runs on the wall clock exactly as before; its changes reach no
    // device.
    if (audioToOpen_) audio_.open(watching_.audioBlock);
    audioToOpen_ = false;
    return true;
}

void DesktopPlatform::writeText(std::span<const std::uint8_t> bytes) {
    if (output_) output_->write(bytes);
}

std::optional<std::uint8_t> DesktopPlatform::readInputByte(
    const std::function<bool()>& keepWaiting) {
    return posix::awaitInputByte(keepWaiting);
}

void DesktopPlatform::awaitKeyWithoutPicture(const std::function<bool()>& keepWaiting) {
    if (terminal_ && terminal_->inputIsTerminal()) terminal_->awaitKey(keepWaiting);
}

void DesktopPlatform::pumpEvents(std::int64_t now, shared::HostEvents& events) {
    if (presenter_->pumpEvents(std::exchange(connectionReadable_, false))) events.pictureLost();
    if (now >= nextPump_) {
        // A close counts while the window it closes is there to see.
        if (desktop::pumpEvents(*presenter_, events, audio_) == CloseRequest::window &&
            presenter_->isOpen()) {
            closeRequested_ = true;
        }
        nextPump_ = shared::roundedUp(now + watching_.pumpInterval, wakeStep_);
    }
    audio_.passOnRecord();
    // A saver ends its hack by destroying the window: the show has nowhere left to go.
    const platform::Reports reports{.stopAsked = posix::stopRequested() || presenter_->gone(),
                                    .windowClosed = closeRequested_,
                                    .displayLost = displayLost()};
    events.report(reports);
    // The end begins with silence, before the window goes and the terminal is given back.
    if (reports.stopAsked || reports.displayLost) audio_.close();
}

// The show's time need not be kept to the millisecond, and every wake-up costs: a tone period
// is 1.7 ms, and a fan line takes less. So the show is woken no more often than what it does
// can be seen or heard: a sleep ends on a grid of the presenter's step, or at the window
// system's turn or the next presentation when one of those is sooner. A tone period's wait
// then ends up to a step late: the tone engine catches up with the periods that came due (the
// pace keeps the show's time) and hands their changes over well inside the time the sound
// renders behind them, and a still picture under the chirps costs a wake-up per step instead
// of one a period; work the show is ahead with waits for the presentation that shows it, so
// the show draws a frame's worth at once instead of waking for every line.
void DesktopPlatform::sleepUntil(std::int64_t wake, std::int64_t picture) {
    const std::int64_t soonest = std::min({shared::roundedUp(wake, wakeStep_), nextPump_, picture});
    connectionReadable_ =
        posix::sleepUnlessWoken(soonest - now(), presenter_->connection()) || connectionReadable_;
}

}  // namespace crescent::desktop
