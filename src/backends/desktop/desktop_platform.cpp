#include "backends/desktop/desktop_platform.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <thread>

#include "backends/desktop/display_connection.h"
#include "backends/desktop/event_pump.h"
#include "backends/desktop/signals.h"
#include "backends/shared/cp437.h"
#include "platform/time_units.h"

namespace crescent::desktop {

namespace {

// The window system is listened to at least this often, whatever the show is doing. A saver's
// window is another program's, and its events are only a new size, an exposure or its end.
constexpr std::int64_t pumpInterval = 4'000'000;        // ns
constexpr std::int64_t saverPumpInterval = 20'000'000;  // ns
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

// While no picture waits to be presented (the night sky under the chirps), nothing needs the
// show's time to the millisecond: only the tone engine's periods, 1.7 ms each, whose changes
// the sound renders some 25 ms behind. The show's deadlines and the window system's turn are
// then rounded up onto one grid, so that a still picture costs a wake-up per step instead of
// one per period: the engine catches up with the periods that came due (the pace keeps its
// time) and hands their changes over well inside the sound's margin. Without a sound device
// only a stop signal and the window's events wait on the step, a few hundredths of a second.
constexpr std::int64_t stillWakeStep = 10'000'000;        // ns
constexpr std::int64_t silentStillWakeStep = 40'000'000;  // ns

std::int64_t roundedUp(std::int64_t time, std::int64_t step) {
    if (time >= never - step) return time;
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
    if (!displayLost()) SDL_Quit();
}

DesktopPlatform::DesktopPlatform(const StartOptions& options)
    : inSaver_(options.window == WindowStart::saver),
      terminal_(inSaver_ ? std::nullopt : std::make_optional<Terminal>()),
      window_(clock_, options.window),
      saver_(clock_, options.saverWindow),
      stillWakeStep_(options.sound == SoundStart::mute ? silentStillWakeStep : stillWakeStep) {
    // Muted, the tone engine runs on the wall clock exactly as before; its changes reach no
    // device.
    if (options.sound == SoundStart::audioDevice) audio_.open();
}

DesktopPlatform::~DesktopPlatform() {
    audio_.close();
    window_.close();
    saver_.close();
    Terminal::restore();
}

bool DesktopPlatform::openGraphics(const PixelBytes& pixels, const PaletteColours& palette) {
    if (inSaver_ ? saver_.open(pixels, palette) : window_.open(pixels, palette)) return true;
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
        waitUntil(never, [this] { return !keys_.empty(); });
        keys_.clear();
    } else if (terminal_ && terminal_->inputIsTerminal()) {
        terminal_->awaitKey([this] {
            keepAlive(clock_.nanoseconds());
            return !reports().any();
        });
    }
    pace_.waited(clock_.nanoseconds());
}

std::optional<std::uint8_t> DesktopPlatform::readInputByte() {
    const std::optional<std::uint8_t> byte = awaitInputByte([this] {
        keepAlive(clock_.nanoseconds());
        return !reports().any();
    });
    pace_.waited(clock_.nanoseconds());
    return byte;
}

void DesktopPlatform::writeOutput(std::span<const std::uint8_t> bytes) {
    if (!inSaver_) output_.write(bytes);
}

void DesktopPlatform::writeTextScreen(std::span<const std::uint8_t> bytes) {
    if (inSaver_) return;
    const std::string text = realtime::cp437ToUtf8(bytes);
    output_.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void DesktopPlatform::spend(std::int64_t nanoseconds) {
    const std::int64_t resumeAt = pace_.spend(nanoseconds, clock_.nanoseconds());
    waitUntil(resumeAt, [] { return false; });
}

std::int64_t DesktopPlatform::nowPeriod() const {
    return periodAt(pace_.time());
}

void DesktopPlatform::sleepUntilPeriod(std::int64_t period) {
    const std::int64_t resumeAt = pace_.reach(startOfPeriod(period), clock_.nanoseconds());
    waitUntil(resumeAt, [] { return false; });
}

Reports DesktopPlatform::reports() const {
    // A saver ends its hack by destroying the window: the show has nowhere left to go.
    return Reports{.stopAsked = stopRequested() || saver_.gone(),
                   .windowClosed = closeRequested_,
                   .displayLost = displayLost()};
}

void DesktopPlatform::keepAlive(std::int64_t now) {
    if (now >= nextPump_) {
        saver_.pumpEvents();
        // A close counts while the window it closes is there to see.
        if (pumpEvents(window_, keys_, audio_) == CloseRequest::window && window_.isOpen()) {
            closeRequested_ = true;
        }
        nextPump_ = now + (inSaver_ ? saverPumpInterval : pumpInterval);
    }
    window_.presentIfDue(now);
    saver_.presentIfDue(now);
    // The end begins with silence, before the window goes and the terminal is given back.
    if (stopRequested() || displayLost() || saver_.gone()) audio_.close();
}

void DesktopPlatform::waitUntil(std::int64_t deadline, const std::function<bool()>& done) {
    for (;;) {
        const std::int64_t now = clock_.nanoseconds();
        keepAlive(now);
        if (now >= deadline || reports().any() || done()) return;
        // Asleep, not spinning, until the next thing that needs doing.
        const std::int64_t presentation =
            std::min(window_.nextPresentation(), saver_.nextPresentation());
        const std::int64_t wake = presentation == never
                                      ? roundedUp(std::min(deadline, nextPump_), stillWakeStep_)
                                      : std::min({deadline, nextPump_, presentation});
        std::this_thread::sleep_for(std::chrono::nanoseconds(wake - now));
    }
}

}  // namespace crescent::desktop
