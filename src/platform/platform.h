// The porting contract: everything the show needs from the machine it runs on.
//
// The core (show, screen, devices, program) talks to the outside world only through these
// interfaces. A platform implements all of them; the core is handed one `Platform` and never
// learns which one it is. Every method is called on the show's thread. No method throws, and
// none ends the program: a platform reports what happened (`Reporter`), and the program
// decides what it means for the show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/time_units.h"

namespace crescent::platform {

inline constexpr int screenWidth = 320;
inline constexpr int screenHeight = 200;
inline constexpr int pixelCount = screenWidth * screenHeight;

// One palette entry: 6-bit intensities, 0..63 each.
struct Rgb6 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

using PaletteColours = std::array<Rgb6, 256>;
using PixelBytes = std::array<std::uint8_t, pixelCount>;

// An entry of the keyboard's type-ahead queue, as the PC keyboard services deliver it.
struct KeyEntry {
    std::uint8_t character = 0;
    std::uint8_t scanCode = 0;
    friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

// The 320x200 graphics display.
class Display {
public:
    virtual ~Display() = default;
    // Opens the graphics display showing `pixels` through `palette`. Both arrays belong to the
    // core and outlive the open display; the platform only reads them, whenever it presents.
    // Returns false when no display can be had (the platform tells its user why, its own way).
    virtual bool openGraphics(const PixelBytes& pixels, const PaletteColours& palette) = 0;
    // Closes the graphics display; nothing happens when it is not open.
    virtual void closeGraphics() = 0;
    // The arrays have changed: their new content must be visible by the next refresh.
    virtual void invalidate() = 0;
};

// The keyboard's type-ahead queue.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Takes the oldest waiting entry, or nothing when the queue is empty. Never waits.
    virtual std::optional<KeyEntry> takeKey() = 0;
    // Whether the keyboard is of the extended (101/102-key) kind.
    virtual bool isExtendedKind() const = 0;
    // The failure report's key prompt: drops every waiting key, then waits for one more key,
    // read without echo, from wherever the user is looking (the window, or the terminal).
    // Returns early while anything is reported.
    virtual void awaitKeyPress() = 0;
};

// Standard input and output, and the terminal that stands for the text mode.
class Console {
public:
    virtual ~Console() = default;
    // Whether standard input / output are the console (a terminal) rather than redirected.
    virtual bool inputIsConsole() const = 0;
    virtual bool outputIsConsole() const = 0;
    // Reads one byte of redirected standard input, waiting for it while keeping the display
    // and keys alive; returns nothing at the end of input, and early, with nothing, while
    // anything is reported.
    virtual std::optional<std::uint8_t> readInputByte() = 0;
    // Writes bytes to redirected standard output, unchanged (line ends are already CR LF).
    virtual void writeOutput(std::span<const std::uint8_t> bytes) = 0;
    // Writes characters (code page 437 codes, CR LF line ends) onto the text-mode screen.
    virtual void writeTextScreen(std::span<const std::uint8_t> bytes) = 0;
};

// Time. The show's work is paced against this clock; the tone engine counts its periods on it.
class Clock {
public:
    virtual ~Clock() = default;
    // The work just done would have taken `nanoseconds` on the nominal PC. The clock
    // advances by it (headless) or holds the show back until the wall clock has caught up
    // (desktop), presenting frames and reading events meanwhile; it holds nothing back while
    // anything is reported.
    virtual void spend(std::int64_t nanoseconds) = 0;
    // Whole engine periods (2048 timer counts each) since the clock started.
    virtual std::int64_t nowPeriod() const = 0;
    // Returns once `period` has begun, keeping the display and keys alive meanwhile; returns
    // early while anything is reported.
    virtual void sleepUntilPeriod(std::int64_t period) = 0;
};

// From the start of engine period `period` on, the speaker sounds the square wave of timer
// divisor `divisor` (1193180 / divisor Hz) for `periods` engine periods, a tone that whoever
// plays it can finish on its own; or it is silent, until further notice, when `divisor` is 0
// (and `periods` then 0).
struct SpeakerChange {
    std::int64_t period = 0;
    std::uint16_t divisor = 0;
    std::uint16_t periods = 0;
    friend bool operator==(const SpeakerChange&, const SpeakerChange&) = default;
};

// The speaker, driven by a timeline of changes.
class Speaker {
public:
    virtual ~Speaker() = default;
    // Periods never decrease from one call to the next. Every tone the engine starts is a
    // change of its own, so a tone's successor begins in the period the tone ends in.
    virtual void change(const SpeakerChange& change) = 0;
};

// What has happened outside the show that the program has to answer. Each flag, once set,
// stays set for the rest of the run.
struct Reports {
    bool stopAsked = false;     // a stop signal came (SIGINT, SIGTERM or SIGHUP)
    bool windowClosed = false;  // the user closed the graphics window
    bool displayLost = false;   // the connection to the display is gone
    bool any() const { return stopAsked || windowClosed || displayLost; }
    friend bool operator==(const Reports&, const Reports&) = default;
};

class Reporter {
public:
    virtual ~Reporter() = default;
    // Everything reported so far. Read by the program at its pacing points and after every
    // wait above; cheap enough to be asked a thousand times a second.
    virtual Reports reports() const = 0;
};

struct Platform {
    Display& display;
    Keyboard& keyboard;
    Console& console;
    Clock& clock;
    Speaker& speaker;
    Reporter& reporter;
};

}  // namespace crescent::platform
