#include "backends/desktop/desktop_platform.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "backends/desktop/display_connection.h"
#include "backends/desktop/event_pump.h"
#include "backends/desktop/library_chatter.h"
#include "backends/desktop/signals.h"
#include "backends/desktop/wakeful_sleep.h"
#include "backends/shared/cp437.h"

namespace crescent::desktop {

namespace {

// The window system is listened to at least this often, whatever the show is doing. A saver's
// window is another program's, drawn over a connection of the program's own whose events (a new
// size, an exposure, the window's end) wake the show as they come: SDL's events are then only
// the sound device's comings and goings.
constexpr std::int64_t pumpInterval = 4'000'000;         // ns
constexpr std::int64_t saverPumpInterval = 500'000'000;  // ns

// The show's time need not be kept to the millisecond, and every wake-up costs: a tone period
// is 1.7 ms, and a fan line takes less. So the show is woken no more often than what it does
// can be seen or heard: a sleep ends on a grid of this step, or at the window system's turn or
// the next presentation when one of those is sooner. A tone period's wait then ends up to a
// step late: the tone engine catches up with the periods that came due (the pace keeps the
// show's time) and hands their changes over well inside the time the sound renders behind
// them, and a still picture under the chirps costs a wake-up per step instead of one a period;
// work the show is ahead with waits for the presentation that shows it, so the show draws a
// frame's worth at once instead of waking for every line. Without a sound device the step is
// longer: only the window's events wait on it (a stop signal wakes the show at once). A saver
// is woken by its window's events too, and the step is longer still: its sound device takes
// blocks so large (see AudioOutput) that a tone's change a step late is still heard in time,
// and it only delays, by up to a step, the first change to a picture that has stood still.
constexpr std::int64_t wakeStep = 10'000'000;        // ns
constexpr std::int64_t mutedWakeStep = 40'000'000;   // ns
constexpr std::int64_t saverWakeStep = 100'000'000;  // ns

std::int64_t roundedUp(std::int64_t time, std::int64_t step) {
    if (time >= shared::RealTimeClock::never - step) return time;
    return (time + step - 1) / step * step;
}

}  // namespace

DesktopPlatform::Session::Session() {
    installSignalHandlers();
    // The signals are the platform's own: SDL would turn SIGINT and SIGTERM into a quit event,
    // which is the window's close, not the orderly end a signal asks for.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(SDL_INIT_EVENTS);
}

DesktopPlatform::Session::~Session() {
    // Quitting SDL's video on a display that has refused the program could wait for ever.
    if (displayLost()) return;
    // Some libraries have a last word of their own as they go (the sound server's client).
    const LibraryChatterMuted quiet;
    SDL_Quit();
}

DesktopPlatform::DesktopPlatform(const StartOptions& options)
    : inSaver_(options.window == WindowStart::saver),
      terminal_(inSaver_ ? std::nullopt : std::make_optional<Terminal>()),
      window_(clock_, options.window),
      saver_(clock_, options.saverWindow),
      audioToOpen_(options.sound == SoundStart::audioDevice),
      wakeStep_(inSaver_                            ? saverWakeStep
                : options.sound == SoundStart::mute ? mutedWakeStep
                                                    : wakeStep) {
    showClock_.recordTo(record_.get());
    audio_.recordTo(record_.get());
}

DesktopPlatform::~DesktopPlatform() {
    audio_.close();
    window_.close();
    saver_.close();
    Terminal::restore();
}

bool DesktopPlatform::openGraphics(const platform::PixelBytes& pixels,
                                   const platform::PaletteColours& palette) {
    if (inSaver_ ? saver_.open(pixels, palette) : window_.open(pixels, palette)) {
        // The sound comes with the window: where none can be made no show runs, and nothing
        // is said about a sound device. Muted, the tone engine runs on the wall clock exactly
        // as before; its changes reach no device.
        if (audioToOpen_) {
            audio_.open(inSaver_ ? AudioOutput::unattendedBlock : AudioOutput::interactiveBlock);
        }
        audioToOpen_ = false;
        showClock_.awaitFirstPicture();
        return true;
    }
    // The show reports the failure as the PC would; this line says what really went wrong.
    std::fprintf(stderr, "crescent: %s\n",
                 (inSaver_ ? saver_.failure() : window_.failure()).c_str());
    return false;
}

void DesktopPlatform::closeGraphics() {
    window_.close();
    saver_.close();
}

void DesktopPlatform::awaitKeyPress() {
    if (window_.isOpen()) {
        keys_.clear();
        // Closing the window answers the prompt as well as a key does: it is reported.
        showClock_.waitFor([this] { return !keys_.empty(); });
        keys_.clear();
    } else if (terminal_ && terminal_->inputIsTerminal()) {
        terminal_->awaitKey([this] {
            keepAlive(now());
            return !reports().any();
        });
        showClock_.waited();
    }
}

std::optional<std::uint8_t> DesktopPlatform::readInputByte() {
    const std::optional<std::uint8_t> byte = awaitInputByte([this] {
        keepAlive(now());
        return !reports().any();
    });
    showClock_.waited();
    return byte;
}

void DesktopPlatform::writeOutput(std::span<const std::uint8_t> bytes) {
    if (!inSaver_) output_.write(bytes);
}

void DesktopPlatform::writeTextScreen(std::span<const std::uint8_t> bytes) {
    if (inSaver_) return;
    const std::string text = shared::cp437ToUtf8(bytes);
    output_.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

platform::Reports DesktopPlatform::reports() const {
    // A saver ends its hack by destroying the window: the show has nowhere left to go.
    return platform::Reports{.stopAsked = stopRequested() || saver_.gone(),
                             .windowClosed = closeRequested_,
                             .displayLost = displayLost()};
}

void DesktopPlatform::keepAlive(std::int64_t now) {
    saver_.pumpEvents(std::exchange(saverReadable_, false));
    if (now >= nextPump_) {
        // A close counts while the window it closes is there to see.
        if (pumpEvents(window_, keys_, showClock_, audio_) == CloseRequest::window &&
            window_.isOpen()) {
            closeRequested_ = true;
        }
        nextPump_ = roundedUp(now + (inSaver_ ? saverPumpInterval : pumpInterval), wakeStep_);
    }
    window_.presentIfDue(now);
    saver_.presentIfDue(now);
    if (window_.presentedYet() || saver_.presentedYet()) showClock_.firstPictureShown();
    audio_.passOnRecord();
    // The end begins with silence, before the window goes and the terminal is given back.
    if (stopRequested() || displayLost() || saver_.gone()) audio_.close();
}

void DesktopPlatform::sleepUntil(std::int64_t wake) {
    const std::int64_t soonest = std::min({roundedUp(wake, wakeStep_), nextPump_,
                                           window_.nextPresentation(), saver_.nextPresentation()});
    saverReadable_ = sleepUnlessWoken(soonest - now(), saver_.connection()) || saverReadable_;
}

}  // namespace crescent::desktop
