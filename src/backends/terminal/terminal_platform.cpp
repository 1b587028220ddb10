#include "backends/terminal/terminal_platform.h"

#include <SDL.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "backends/posix/input_stream.h"
#include "backends/posix/library_chatter.h"
#include "backends/posix/record_file.h"
#include "backends/posix/signals.h"
#include "backends/posix/stream_kind.h"
#include "backends/posix/wakeful_sleep.h"
#include "backends/terminal/terminal_keys.h"

namespace crescent::terminal {

namespace {

// The terminal's other screen with the cursor hidden, and back. The other screen is cleared
// before it is left: a terminal that resizes its main screen through the other (tmux, after
// the pane grew) would otherwise carry rows of the picture over to the main screen.
constexpr char enterPicture[] = "\x1b[?1049h\x1b[?25l";
constexpr char leavePicture[] = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";

// A terminal (over SSH, say) is sent at most this many pictures a second: each is only the
// cells that changed, but a fan's frame changes many, and an image is sent whole.
constexpr std::int64_t presentationInterval = 1'000'000'000 / 30;  // ns
// The show's sleeps end on a grid of this step (see DesktopPlatform): a key or a signal wakes
// it at once anyway.
constexpr std::int64_t wakeStep = 10'000'000;  // ns

shared::Streams streamsOf(const posix::Terminal& terminal) {
    return {.inputIsConsole = terminal.inputIsTerminal() || posix::inputIsNullDevice(),
            .outputIsConsole = terminal.outputIsTerminal() || posix::outputIsUnread()};
}

// How long a terminal has to answer what it draws: one that has not by then gets cells.
constexpr int answerTimeout = 200;  // ms

}  // namespace

TerminalPlatform::Session::Session() {
    posix::installSignalHandlers();
    posix::watchTerminalSize();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(0);
}

TerminalPlatform::Session::~Session() {
    const posix::LibraryChatterMuted quiet;
    SDL_Quit();
}

TerminalPlatform::TerminalPlatform(TerminalSound sound)
    : record_(posix::recordAskedFor()),
      audioToOpen_(sound == TerminalSound::audioDevice),
      realTime_(*this, streamsOf(terminal_), record_.get()) {
    audio_.recordTo(record_.get());
}

TerminalPlatform::~TerminalPlatform() {
    audio_.close();
    closePicture();
    posix::Terminal::restore();
}

void TerminalPlatform::write(const std::string& text) {
    output_.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void TerminalPlatform::askGraphics() {
    if (asked_) return;
    asked_ = true;
    if (!terminal_.inputIsTerminal()) return;
    graphics_ = askTerminal(answerTimeout, typedWhileAsking_);
    if (graphics_.graphics != Graphics::cells)
        pixels_ = std::make_unique<PixelPicture>(graphics_.graphics);
}

void TerminalPlatform::measure() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        size.ws_col = 80;
        size.ws_row = 24;
    }
    cells_.resize(size.ws_col, size.ws_row);
    if (!pixels_) return;
    TerminalSize terminal{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
    if (terminal.pixelWidth == 0 && graphics_.pixelWidth > 0) {
        // Only the answer of start-up said: its cells keep their size.
        terminal.pixelWidth = graphics_.pixelWidth;
        terminal.pixelHeight = graphics_.pixelHeight;
    }
    inPixels_ = pixels_->resize(terminal);
}

bool TerminalPlatform::openPicture() {
    if (!terminal_.outputIsTerminal()) {
        // The show reports the failure as the PC would; this line says what really went wrong.
        std::fputs("crescent: cannot show the picture: standard output is not a terminal\n",
                   stderr);
        return false;
    }
    posix::Terminal::restoreScreenWith(leavePicture);
    write(enterPicture);
    askGraphics();
    measure();
    pictureOpen_ = true;
    // Muted, the tone engine runs on the wall clock exactly as before.
    if (audioToOpen_) audio_.open(posix::AudioOutput::interactiveBlock);
    audioToOpen_ = false;
    return true;
}

void TerminalPlatform::closePicture() {
    if (!pictureOpen_) return;
    pictureOpen_ = false;
    posix::Terminal::restoreScreenWith(nullptr);
    if (pixels_) write(pixels_->removal());
    write(leavePicture);
}

shared::Presented TerminalPlatform::present(std::int64_t now, const shared::Picture& picture) {
    frame_.clear();
    if (inPixels_) {
        pixels_->draw(picture.pixels, picture.palette, picture.rows, frame_);
    } else {
        cells_.draw(picture.pixels, picture.palette, picture.rows, frame_);
    }
    write(frame_);
    return {.shown = true, .next = now + presentationInterval};
}

std::optional<std::uint8_t> TerminalPlatform::readInputByte(
    const std::function<bool()>& keepWaiting) {
    return posix::awaitInputByte(keepWaiting);
}

void TerminalPlatform::awaitKeyWithoutPicture(const std::function<bool()>& keepWaiting) {
    if (terminal_.inputIsTerminal()) terminal_.awaitKey(keepWaiting);
}

void TerminalPlatform::pumpEvents(std::int64_t /*now*/, shared::HostEvents& events) {
    if (!typedWhileAsking_.empty()) {
        for (const shared::KeyPress& press : keyPressesOf(typedWhileAsking_))
            events.keyPressed(press);
        typedWhileAsking_.clear();
    }
    if (pictureOpen_ && terminal_.inputIsTerminal() && !terminalGone_) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        while (poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            std::array<std::uint8_t, 256> bytes{};
            const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                // The terminal has hung up (its SIGHUP comes too, where it is the session's).
                terminalGone_ = true;
                break;
            }
            for (const shared::KeyPress& press :
                 keyPressesOf({bytes.data(), static_cast<std::size_t>(count)})) {
                events.keyPressed(press);
            }
        }
    }
    if (posix::takeTerminalResized() && pictureOpen_) {
        measure();
        events.pictureLost();
    }
    const platform::Reports reports{.stopAsked = posix::stopRequested(),
                                    .displayLost = terminalGone_};
    events.report(reports);
    // The end begins with silence.
    if (reports.any()) audio_.close();
}

void TerminalPlatform::sleepUntil(std::int64_t wake, std::int64_t picture) {
    const std::int64_t soonest = std::min(shared::roundedUp(wake, wakeStep), picture);
    const bool keys = pictureOpen_ && terminal_.inputIsTerminal() && !terminalGone_;
    posix::sleepUnlessWoken(soonest - now(), keys ? STDIN_FILENO : -1);
}

}  // namespace crescent::terminal
