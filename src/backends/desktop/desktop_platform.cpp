#include "backends/desktop/desktop_platform.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "backends/desktop/display_connection.h"
#include "backends/desktop/event_pump.h"
#include "backends/desktop/library_chatter.h"
#include "backends/desktop/signals.h"
#include "backends/shared/cp437.h"

namespace crescent::desktop {

namespace {

// The window system is listened to at least this often, whatever the show is doing.
constexpr std::int64_t pumpInterval = 4'000'000;  // ns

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
    : window_(clock_, options.window), audioToOpen_(options.sound == SoundStart::audioDevice) {}

DesktopPlatform::~DesktopPlatform() {
    audio_.close();
    window_.close();
    Terminal::restore();
}

bool DesktopPlatform::openGraphics(const platform::PixelBytes& pixels,
                                   const platform::PaletteColours& palette) {
    if (window_.open(pixels, palette)) {
        // The sound comes with the window: where none can be made no show runs, and nothing
        // is said about a sound device. Muted, the tone engine runs on the wall clock exactly
        // as before; its changes reach no device.
        if (audioToOpen_) audio_.open();
        audioToOpen_ = false;
        return true;
    }
    // The show reports the failure as the PC would; this line says what really went wrong.
    std::fprintf(stderr, "crescent: %s\n", window_.failure().c_str());
    return false;
}

void DesktopPlatform::closeGraphics() {
    window_.close();
}

void DesktopPlatform::awaitKeyPress() {
    if (window_.isOpen()) {
        keys_.clear();
        // Closing the window answers the prompt as well as a key does: it is reported.
        showClock_.waitFor([this] { return !keys_.empty(); });
        keys_.clear();
    } else if (terminal_.inputIsTerminal()) {
        terminal_.awaitKey([this] {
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

void DesktopPlatform::writeTextScreen(std::span<const std::uint8_t> bytes) {
    const std::string text = shared::cp437ToUtf8(bytes);
    output_.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

platform::Reports DesktopPlatform::reports() const {
    return platform::Reports{.stopAsked = stopRequested(),
                             .windowClosed = closeRequested_,
                             .displayLost = displayLost()};
}

void DesktopPlatform::keepAlive(std::int64_t now) {
    if (now >= nextPump_) {
        // A close counts while the window it closes is there to see.
        if (pumpEvents(window_, keys_, showClock_, audio_) == CloseRequest::window &&
            window_.isOpen()) {
            closeRequested_ = true;
        }
        nextPump_ = now + pumpInterval;
    }
    window_.presentIfDue(now);
    // The end begins with silence, before the window goes and the terminal is given back.
    if (stopRequested() || displayLost()) audio_.close();
}

void DesktopPlatform::sleepUntil(std::int64_t wake) {
    const std::int64_t soonest = std::min({wake, nextPump_, window_.nextPresentation()});
    std::this_thread::sleep_for(std::chrono::nanoseconds(soonest - now()));
}

}  // namespace crescent::desktop
