// What a real-time backend supplies: its host, a few functions over the machine it runs on.
// RealTimePlatform (real_time_platform.h) implements the contract once over any host: the
// clock, the type-ahead, the key policy, the changed rows, the first picture and the reports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "backends/shared/pc_keyboard.h"
#include "backends/shared/picture_changes.h"
#include "platform/platform.h"

namespace crescent::shared {

// Whether a key press is the key going down or the keyboard's own repeat of a key held down.
enum class KeyRepeat : std::uint8_t { pressed, repeated };

// A key going down, named by its position, with the shift keys and locks of that moment.
struct KeyPress {
    KeyPosition position = KeyPosition::escape;
    KeyModifiers modifiers;
    KeyRepeat repeat = KeyRepeat::pressed;
};

// What a host tells the platform while it reads its events.
class HostEvents {
public:
    virtual void keyPressed(const KeyPress& press) = 0;
    // Something the program must answer (a stop signal, the window closed, the display lost):
    // each flag set here stays set for the rest of the run.
    virtual void report(const platform::Reports& reports) = 0;
    // Whether anybody can see the picture: while nobody can, the show's time stands still.
    virtual void visible(bool visible) = 0;
    // What was presented is gone or must be drawn anew (a new size, an exposure, a lost
    // texture): the picture is offered again, every row of it, at the next presentation.
    virtual void pictureLost() = 0;

protected:
    ~HostEvents() = default;
};

// The picture as the host is to present it: the core's arrays, the rows that changed since the
// host last presented (every row after opening), and whether the show is held by the Pause key.
struct Picture {
    const platform::PixelBytes& pixels;
    const platform::PaletteColours& palette;
    ChangedRows rows;
    bool paused = false;
};

// What came of a presentation: whether the picture is now on screen, and the host time from
// which the next one may be made (a refresh later, say). Not shown, the same rows and any
// that change meanwhile are offered again from then on.
struct Presented {
    bool shown = false;
    std::int64_t next = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // Nanoseconds on the host's monotonic clock, counted from any fixed start.
    virtual std::int64_t now() const = 0;
    // Sleeps until the show's `wake` (which the host may round up to a step of its own) or
    // the next presentation's `picture` (which it may not), whichever is sooner, or earlier,
    // when something of the host's own comes. Either may be RealTimeClock::never.
    virtual void sleepUntil(std::int64_t wake, std::int64_t picture) = 0;
    // Reads the events that have come (cheap when none has), telling `events`.
    virtual void pumpEvents(std::int64_t now, HostEvents& events) = 0;

    // Makes the place the picture is shown in; false when there is none (the host has said
    // why, its own way). Closing when nothing is open does nothing.
    virtual bool openPicture() = 0;
    virtual void closePicture() = 0;
    // Presents `picture`, at `now`; called only while the picture is open and once `next`
    // of the last presentation has come.
    virtual Presented present(std::int64_t now, const Picture& picture) = 0;

    // Writes text where the user reads it: exactly these bytes (CR LF line ends; the text
    // screen's already in UTF-8).
    virtual void writeText(std::span<const std::uint8_t> bytes) = 0;
    // Reads one byte of redirected standard input, calling `keepWaiting` between short waits
    // and giving up when it returns false; nothing at the end of input, or where the host has
    // no standard input.
    virtual std::optional<std::uint8_t> readInputByte(const std::function<bool()>& keepWaiting) {
        static_cast<void>(keepWaiting);
        return std::nullopt;
    }
    // The failure prompt's key while no picture is open, where the host has a keyboard of
    // its own for it (the terminal): drops what was typed, then waits for one key as above.
    virtual void awaitKeyWithoutPicture(const std::function<bool()>& keepWaiting) {
        static_cast<void>(keepWaiting);
    }
    // The speaker's next change, handed to whatever the host plays it with.
    virtual void change(const platform::SpeakerChange& change) { static_cast<void>(change); }
};

}  // namespace crescent::shared
