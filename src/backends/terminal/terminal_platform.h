// The show in the terminal it was started from: the picture in character cells of 24-bit
// colour (CellPicture), or in pixels (PixelPicture) where the terminal answers that it draws
// sixel or kitty images, the terminal's keys in raw mode, its text for the text mode, the sound
// device for the speaker (SDL's audio, no SDL video) and the wall clock for time: the host of
// a shared::RealTimePlatform. How a person on SSH sees the show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/posix/audio_output.h"
#include "backends/posix/output_stream.h"
#include "backends/posix/terminal.h"
#include "backends/posix/wall_clock.h"
#include "backends/shared/real_time_platform.h"
#include "backends/terminal/cell_picture.h"
#include "backends/terminal/pixel_picture.h"
#include "backends/terminal/terminal_graphics.h"
#include "platform/platform.h"

namespace crescent::terminal {

enum class TerminalSound { audioDevice, mute };

class TerminalPlatform final : private shared::Host {
public:
    explicit TerminalPlatform(TerminalSound sound);
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    platform::Platform platform() { return realTime_.platform(); }

private:
    std::int64_t now() const override { return clock_.nanoseconds(); }
    // Woken early by a key, a stop signal or a new size.
    void sleepUntil(std::int64_t wake, std::int64_t picture) override;
    // Keys while the picture is shown (the terminal's keys are the prompt's otherwise), a new
    // size, a stop signal, a terminal gone.
    void pumpEvents(std::int64_t now, shared::HostEvents& events) override;
    // The terminal's other screen, the cursor hidden; given back on every way out.
    bool openPicture() override;
    void closePicture() override;
    shared::Presented present(std::int64_t now, const shared::Picture& picture) override;
    void writeText(std::span<const std::uint8_t> bytes) override { output_.write(bytes); }
    std::optional<std::uint8_t> readInputByte(const std::function<bool()>& keepWaiting) override;
    void awaitKeyWithoutPicture(const std::function<bool()>& keepWaiting) override;
    void change(const platform::SpeakerChange& change) override { audio_.change(change); }

    // Asks the terminal, once, what it draws besides cells and how large its pixels are.
    void askGraphics();
    void measure();
    void write(const std::string& text);

    // Made first and gone last: the signal handlers and SDL itself.
    struct Session {
        Session();
        ~Session();
    } session_;
    posix::WallClock clock_;
    posix::Terminal terminal_;
    posix::OutputStream output_;
    const std::unique_ptr<shared::ShowRecord> record_;
    posix::AudioOutput audio_;
    bool audioToOpen_;
    bool pictureOpen_ = false;
    bool terminalGone_ = false;
    CellPicture cells_;
    GraphicsAnswer graphics_;
    std::unique_ptr<PixelPicture> pixels_;  // where the terminal draws images
    bool inPixels_ = false;                 // whether the picture fits in them at its size
    bool asked_ = false;
    std::vector<std::uint8_t> typedWhileAsking_;
    std::string frame_;
    shared::RealTimePlatform realTime_;
};

}  // namespace crescent::terminal
