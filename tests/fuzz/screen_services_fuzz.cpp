// Sequences of screen service calls with any arguments: every 16-bit coordinate and colour, any
// single including NaN and the infinities, in the text mode and the graphics mode, with a
// display that may refuse the graphics mode and output that may be redirected.
//
// The Screen sits between guard bytes, so a write past its 64000 pixels shows even where the
// address sanitizer cannot see it (inside one object). After every call: the guards are
// intact, the fields the service has no business with are unchanged, the text cursor and grid
// are in their ranges, and a failure is one this service may raise, leaving what it must.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "failure/run_failure.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "guarded_screen.h"
#include "screen/circle.h"
#include "screen/fill.h"
#include "screen/line.h"
#include "screen/modes.h"
#include "screen/palette.h"
#include "screen/pixels.h"
#include "screen/text.h"
#include "test_machine.h"

namespace crescent::fuzzing {
namespace {

using testing::GuardedScreen;
using testing::TestMachine;

// The parts of the Screen a service may change, one flag each.
enum Part : unsigned {
    pixels = 1 << 0,
    palette = 1 << 1,
    mode = 1 << 2,
    grid = 1 << 3,  // columns and the text window
    textCursor = 1 << 4,
    colours = 1 << 5,  // foreground and background
    graphicsCursor = 1 << 6,
    textCells = 1 << 7,
    outputColumn = 1 << 8,
    // Bits 0 to 8 together, 511. The bits above them belong to no part, so a change flagged there
    // breaks even a contract that allows everything.
    everything = (1 << 9) - 1,
};

// A copy by value of the fields a contract speaks of, taken before and after a call. Holding
// references instead would compare the Screen with itself and find no change.
struct Snapshot {
    explicit Snapshot(const Screen& s)
        : pixels(s.pixels),
          palette(s.palette),
          mode(s.mode),
          grid{s.columns, s.windowTop, s.windowBottom},
          textCursor(s.textCursor),
          colours{s.foreground, s.background},
          graphicsCursor(s.graphicsCursor),
          clip{s.clipRect.left, s.clipRect.top, s.clipRect.right, s.clipRect.bottom},
          textCells(s.textCells),
          outputColumn(s.outputColumn),
          printToScreen(s.printToScreen) {}

    // The parts that differ between the two snapshots.
    unsigned changedFrom(const Snapshot& o) const {
        // Values are compared, not writes: a service that stores the colour already there counts
        // as changing nothing. Each differing part adds its flag, so a moved graphics cursor and
        // one new pixel give 64 | 1 = 65.
        unsigned changed = 0;
        if (pixels != o.pixels) changed |= Part::pixels;
        if (palette != o.palette) changed |= Part::palette;
        if (mode != o.mode) changed |= Part::mode;
        if (grid != o.grid) changed |= Part::grid;
        if (!(textCursor == o.textCursor)) changed |= Part::textCursor;
        if (colours != o.colours) changed |= Part::colours;
        if (!(graphicsCursor == o.graphicsCursor)) changed |= Part::graphicsCursor;
        if (textCells != o.textCells) changed |= Part::textCells;
        if (outputColumn != o.outputColumn) changed |= Part::outputColumn;
        // Nothing may ever change these two.
        if (clip != o.clip || printToScreen != o.printToScreen) changed |= ~0u;
        return changed;
    }

    platform::PixelBytes pixels;
    Palette palette;
    ScreenMode mode;
    std::array<std::uint8_t, 3> grid;
    TextCursor textCursor;
    std::array<std::uint8_t, 2> colours;
    GraphicsCursor graphicsCursor;
    std::array<std::int16_t, 4> clip;
    std::array<TextCell, maxTextColumns * textRows> textCells;
    int outputColumn;
    bool printToScreen;
};

// What a call may do: the parts it may change when it succeeds, the failures it may raise and
// the parts it may have changed by the time it fails.
struct Contract {
    // An upper limit, not a demand: a service that changes none of these parts still keeps its
    // contract.
    unsigned changes;
    // The list does not own its codes. They last for the call expression that spells the contract
    // out, so a Contract copied and kept for later would be left with a dangling list.
    std::initializer_list<FailureCode> failures;
    unsigned changesBeforeFailing;
};

constexpr FailureCode illegal = FailureCode::illegalFunctionCall;
constexpr FailureCode overflow = FailureCode::overflow;
constexpr FailureCode outOfMemory = FailureCode::outOfMemory;
// Drawing services share this set; printing has its own, without the graphics cursor. A print that
// moved the graphics cursor, or a line that moved the text cursor, is therefore caught.
constexpr unsigned drawing = Part::pixels | Part::graphicsCursor;
constexpr unsigned printing =
    Part::pixels | Part::textCursor | Part::textCells | Part::outputColumn;

class ScreenFuzz {
public:
    // The first input byte decides whether the display accepts graphics: it refuses when the low
    // three bits are zero, so 0x08 refuses and 0x09 accepts. Members are initialised in the order
    // they are declared, which this list relies on: the guarded Screen is built from the machine,
    // and screen_ refers into the guarded Screen.
    explicit ScreenFuzz(FuzzInput& in)
        : in_(in),
          tm_(headless::HeadlessPlatform::Options{.displayAvailable = (in.byte() & 7) != 0}),
          guarded_(std::make_unique<GuardedScreen>(tm_.machine)),
          screen_(guarded_->screen) {
        // False for one byte value in four. It is set before the first snapshot, since from then
        // on any change to it counts as a violation.
        screen_.printToScreen = (in_.byte() & 3) != 0;
    }

    // Each step reads at least its own selector byte, so the loop ends. A step that runs out of
    // bytes midway completes with zero arguments.
    void run() {
        while (!in_.done()) step();
    }

private:
    // Takes four bytes, x before y, each low byte first: 40 01 0A 00 is the point (320, 10).
    Point point() {
        const std::int16_t x = in_.int16();
        return Point{x, in_.int16()};
    }
    RealPoint realPoint() {
        const float x = in_.real();
        return RealPoint{x, in_.real()};
    }

    // Runs one service under its contract. Callers read all arguments from the input beforehand,
    // so the service only acts on the Screen. Checks placed after the service inside the lambda
    // are skipped when it raises a failure; the checks here run either way. Only RunFailure is
    // caught, and any other exception leaves run().
    template <typename Call>
    void call(const Contract& contract, Call&& service) {
        const Snapshot before(screen_);
        std::optional<RunFailure> failure;
        try {
            service();
        } catch (const RunFailure& raised) {
            failure = raised;
        }
        check(guarded_->guardsIntact(), "nothing is written outside the Screen");
        const unsigned changed = Snapshot(screen_).changedFrom(before);
        if (failure) {
            checkFailure(*failure, contract.failures);
            // For setPixel the allowance is the graphics cursor, 64. If it failed after also
            // writing a pixel, changed would be 65, and 65 & ~64 leaves 1, which fails the check.
            check((changed & ~contract.changesBeforeFailing) == 0,
                  "a failing service leaves what it must");
        } else {
            check((changed & ~contract.changes) == 0, "a service changes only its own parts");
        }
        checkScreenRanges();
    }

    // These ranges must hold after failures as well as successes, because the next step starts
    // from whatever Screen this one left.
    void checkScreenRanges() const {
        const Screen& s = screen_;
        check(s.mode == ScreenMode::text || s.mode == ScreenMode::graphics, "a known mode");
        check(s.columns == 40 || (s.columns == 80 && s.mode == ScreenMode::text),
              "40 columns, or 80 in the text mode");
        check(s.windowTop == 1 && s.windowBottom == 24, "the text window");
        // Row 25 is legal for the cursor although the text window ends at row 24.
        check(s.textCursor.row >= 1 && s.textCursor.row <= 25, "the cursor's row");
        // The cursor may stand one past the last column: 41 on a 40-column grid, 81 on an
        // 80-column one.
        check(s.textCursor.column >= 1 && s.textCursor.column <= s.columns + 1,
              "the cursor's column");
        // Reads as an implication: the graphics mode requires background 0, while the text mode
        // passes with any background.
        check(s.mode != ScreenMode::graphics || s.background == 0, "graphics background 0");
    }

    // Picks a service from one byte. A new case needs the modulus raised with it, or it is never
    // reached.
    void step() {
        Screen& s = screen_;
        switch (in_.byte() % 19) {
            case 0: {
                const std::uint8_t pick = in_.byte();
                // Of the 256 picks, 100 ask for mode 13, 100 for mode 0 and 56 for a random
                // number. Purely random modes would hardly ever reach the graphics mode.
                const std::int16_t mode = pick < 100 ? 13 : pick < 200 ? 0 : in_.int16();
                // Success may change every part, but a refused mode must leave the Screen exactly
                // as it was.
                call({everything, {illegal}, 0}, [&] { setScreenMode(s, mode); });
                break;
            }
            case 1: {
                const std::uint8_t pick = in_.byte();
                const std::int16_t columns = pick < 100 ? 80 : pick < 200 ? 40 : in_.int16();
                call({Part::grid | Part::textCursor | Part::textCells, {illegal}, 0},
                     [&] { setTextWidth(s, columns); });
                break;
            }
            case 2: {
                const std::int16_t index = in_.int16();
                // Half the picks mask the colour to six bits in each of its low three bytes, so
                // 0x12FFC041 becomes 0x3F0001. Both branches read four bytes, so the arguments
                // that follow stay in the same place.
                const PackedColour colour = in_.byte() < 128 ? in_.int32() : in_.int32() & 0x3F3F3F;
                call({Part::palette, {illegal}, 0}, [&] { setPaletteEntry(s, index, colour); });
                break;
            }
            case 3:
                call({Part::palette, {}, 0}, [&] { resetPalette(s); });
                break;
            case 4:
                // The output column is not in this set, so clearing must leave it alone.
                call({drawing | Part::textCursor | Part::textCells, {}, 0},
                     [&] { clearScreen(s); });
                break;
            case 5: {
                const Point p = point();
                const std::int16_t colour = in_.int16();
                call({drawing, {illegal}, Part::graphicsCursor}, [&] {
                    setPixel(s, p, colour);
                    check(s.graphicsCursor == p, "setPixel moves the cursor to its point");
                    // Row and column are used as indices below, so they must first be known to lie
                    // inside the clip rectangle. The cursor check above holds for points outside
                    // it too.
                    if (s.clipRect.contains(p.x, p.y)) {
                        // Colour 0x1234 is stored as 0x34, and -1 as 255.
                        check(s.row(p.y)[p.x] == static_cast<std::uint8_t>(colour),
                              "setPixel writes the colour's low 8 bits");
                    }
                });
                break;
            }
            case 6: {
                const RealPoint p = realPoint();
                const std::int16_t colour = in_.int16();
                // Coordinates given as singles may also raise overflow, which the integer overload
                // in the case above may not.
                call({drawing, {illegal, overflow}, Part::graphicsCursor},
                     [&] { setPixel(s, p, colour); });
                break;
            }
            case 7: {
                const Point p = point();
                // A pure read: not even the graphics cursor may move.
                call({0, {illegal}, 0}, [&] {
                    const std::int16_t value = pixelAt(s, p);
                    const bool inside = s.clipRect.contains(p.x, p.y);
                    check(inside ? value == s.row(p.y)[p.x] : value == -1,
                          "pixelAt reads the pixel, or -1 off the screen");
                });
                break;
            }
            case 8: {
                const Point p = point();
                const Point q = point();
                const std::int16_t colour = in_.int16();
                // Overflow is allowed even for integer points, but only the cursor may have moved
                // by then: no part of the line may be drawn before the failure.
                call({drawing, {illegal, overflow}, Part::graphicsCursor}, [&] {
                    drawLine(s, p, q, colour);
                    check(s.graphicsCursor == q, "drawLine moves the cursor to its second point");
                });
                break;
            }
            case 9: {
                const RealPoint p = realPoint();
                const RealPoint q = realPoint();
                const std::int16_t colour = in_.int16();
                call({drawing, {illegal, overflow}, Part::graphicsCursor},
                     [&] { drawLine(s, p, q, colour); });
                break;
            }
            case 10: {
                const Point p = point();
                const Point q = point();
                const std::int16_t colour = in_.int16();
                // The edges drawn before the one that overflowed stay drawn.
                call({drawing, {illegal, overflow}, drawing}, [&] { drawBox(s, p, q, colour); });
                break;
            }
            case 11: {
                const Point centre = point();
                const float radius = in_.real();
                const std::int16_t colour = in_.int16();
                call({drawing, {illegal, overflow}, Part::graphicsCursor},
                     [&] { drawCircle(s, centre, radius, colour); });
                break;
            }
            case 12: {
                const RealPoint centre = realPoint();
                const float radius = in_.real();
                const std::int16_t colour = in_.int16();
                call({drawing, {illegal, overflow}, Part::graphicsCursor},
                     [&] { drawCircle(s, centre, radius, colour); });
                break;
            }
            case 13: {
                const Point start = point();
                const std::int16_t paint = in_.int16();
                const std::int16_t border = in_.int16();
                // A queue that overflows leaves what was painted before it did.
                call({drawing, {illegal, outOfMemory}, drawing}, [&] {
                    fillRegion(s, start, paint, border);
                    check(s.graphicsCursor == start, "fillRegion moves the cursor to its start");
                });
                break;
            }
            case 14: {
                // The remainder keeps the sign, so rows run from -63 to 63 and columns from -127
                // to 127. That mixes legal cells with zero, negative and too large ones.
                const std::int16_t row = in_.int16() % 64;
                const std::int16_t column = in_.int16() % 128;
                call({Part::textCursor, {illegal}, 0}, [&] {
                    locate(s, row, column);
                    check(s.textCursor.row == row && s.textCursor.column == column,
                          "locate moves the cursor to its cell");
                });
                break;
            }
            case 15: {
                const std::int16_t colour = in_.int16() % 512;
                call({Part::colours, {illegal}, 0}, [&] {
                    setForeground(s, colour);
                    // Compared with the whole argument, so a colour such as 300 that was accepted
                    // and cut to 44 would fail here.
                    check(s.foreground == colour, "setForeground sets the colour");
                });
                break;
            }
            case 16: {
                const std::string_view text = in_.text(in_.byte());
                // No failure is listed, so every byte value, control characters included, must
                // print without raising one.
                call({printing, {}, 0}, [&] { printText(s, text); });
                break;
            }
            case 17: {
                // Long texts: several rows, wrapped and scrolled.
                const std::string_view text = in_.text(static_cast<std::uint16_t>(in_.int16()));
                // The length can be anything from 0 to 65535, cut to the bytes left, so one such
                // step may use up the rest of the input.
                call({printing, {}, 0}, [&] { printText(s, text); });
                break;
            }
            case 18: {
                const std::string_view text = in_.text(in_.byte());
                call({printing, {}, 0}, [&] { writeConsoleText(s, text); });
                break;
            }
        }
    }

    FuzzInput& in_;
    // Must stay declared before guarded_, which is built from its machine and, destruction running
    // in reverse, is destroyed before it.
    TestMachine tm_;
    std::unique_ptr<GuardedScreen> guarded_;
    Screen& screen_;
};

}  // namespace
}  // namespace crescent::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    crescent::fuzzing::FuzzInput input(data, size);
    // The machine and Screen are built anew for each input, so a failing input replays by itself.
    crescent::fuzzing::ScreenFuzz(input).run();
    return 0;
}
