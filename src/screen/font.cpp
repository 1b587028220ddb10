#include "screen/font.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace crescent {

namespace {

// Never constant: reaching it while the table below is built stops the build at the row that
// holds a character other than '#' or '.'.
void glyphRowHoldsOnlyHashesAndDots() {}

// One row of glyph art, eight characters wide, leftmost pixel first: '#' lit, '.' dark. The
// constructor turns it into the row's byte while the table is compiled.
class ArtRow {
public:
    template <std::size_t N>
    constexpr ArtRow(const char (&text)[N]) {  // implicit, so that the art reads as plain text
        static_assert(N == 9, "a glyph row is exactly eight characters");
        for (std::size_t x = 0; x < 8; ++x) {
            if (text[x] == '#') {
                bits_ = static_cast<std::uint8_t>(bits_ | (0x80u >> x));
            } else if (text[x] != '.') {
                glyphRowHoldsOnlyHashesAndDots();
            }
        }
    }

    constexpr std::uint8_t bits() const { return bits_; }

private:
    std::uint8_t bits_ = 0;
};

// Eight rows, top to bottom. A row has no default, so a glyph drawn with fewer rows does not
// compile either.
struct GlyphArt {
    ArtRow rows[8];
};

constexpr GlyphArt fontArt[] = {
#include "screen/font_glyphs.inc"
};
static_assert(std::size(fontArt) == 256, "one glyph for each of the 256 character codes");

constexpr std::array<Glyph, 256> toGlyphs(const GlyphArt (&art)[256]) {
    std::array<Glyph, 256> glyphs{};
    for (std::size_t code = 0; code < 256; ++code) {
        for (std::size_t row = 0; row < 8; ++row) glyphs[code][row] = art[code].rows[row].bits();
    }
    return glyphs;
}

constexpr std::array<Glyph, 256> glyphs = toGlyphs(fontArt);

}  // namespace

const Glyph& glyph(std::uint8_t code) {
    return glyphs[code];
}

}  // namespace crescent
