#include "backends/terminal/pixel_images.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/colour_widening.h"

namespace crescent::terminal {

using platform::screenHeight;
using platform::screenWidth;

namespace {

void appendNumber(std::string& out, int value) {
    char text[12];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    out.append(text, static_cast<std::size_t>(length));
}

// A run of one sixel character, `count` columns long: "!count" then the character where that
// is shorter than the characters themselves.
void appendRun(std::string& out, char sixel, int count) {
    if (count <= 3) {
        out.append(static_cast<std::size_t>(count), sixel);
        return;
    }
    out += '!';
    appendNumber(out, count);
    out += sixel;
}

}  // namespace

// A band of six rows of the scaled picture: for each colour in it, which of the six rows each
// source column has in that colour, and where the colour starts and ends.
class SixelImage::Band {
public:
    void fill(const platform::PixelBytes& pixels, int firstRow, int height, int scaleY) {
        for (const std::uint8_t colour : used_) first_[colour] = -1;
        used_.clear();
        for (int bit = 0; bit < 6 && firstRow + bit < height; ++bit) {
            const std::uint8_t* row =
                &pixels[static_cast<std::size_t>((firstRow + bit) / scaleY) * screenWidth];
            for (int x = 0; x < screenWidth; ++x) {
                const std::uint8_t colour = row[x];
                if (first_[colour] < 0) {
                    first_[colour] = x;
                    last_[colour] = x;
                    bits_[colour].fill(0);
                    used_.push_back(colour);
                }
                last_[colour] = std::max(last_[colour], x);
                bits_[colour][static_cast<std::size_t>(x)] |= static_cast<std::uint8_t>(1 << bit);
            }
        }
    }

    void append(int scaleX, std::string& out) const {
        for (std::size_t i = 0; i < used_.size(); ++i) {
            const std::uint8_t colour = used_[i];
            if (i > 0) out += '$';  // back to the band's start, for the next colour
            out += '#';
            appendNumber(out, colour);
            if (first_[colour] > 0) appendRun(out, '?', first_[colour] * scaleX);
            char run = 0;
            int length = 0;
            for (int x = first_[colour]; x <= last_[colour]; ++x) {
                const char sixel =
                    static_cast<char>('?' + bits_[colour][static_cast<std::size_t>(x)]);
                if (sixel != run && length > 0) {
                    appendRun(out, run, length);
                    length = 0;
                }
                run = sixel;
                length += scaleX;
            }
            appendRun(out, run, length);
        }
        out += '-';
    }

private:
    std::array<int, 256> first_ = [] {
        std::array<int, 256> none{};
        none.fill(-1);
        return none;
    }();
    std::array<int, 256> last_{};
    std::array<std::array<std::uint8_t, screenWidth>, 256> bits_{};
    std::vector<std::uint8_t> used_ = [] {
        std::vector<std::uint8_t> colours;
        colours.reserve(256);
        return colours;
    }();
};

namespace {

constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

SixelImage::SixelImage() : band_(std::make_unique<Band>()) {}
SixelImage::~SixelImage() = default;

void SixelImage::append(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
                        int scaleX, int scaleY, std::string& out) {
    const int width = screenWidth * scaleX;
    const int height = screenHeight * scaleY;
    // P2 = 1: pixels not drawn keep what is there (every one is drawn); then the raster
    // attributes: square pixels, the image's size.
    out += "\x1bP0;1q\"1;1;";
    appendNumber(out, width);
    out += ';';
    appendNumber(out, height);
    for (int colour = 0; colour < 256; ++colour) {
        const platform::Rgb6& entry = palette[static_cast<std::size_t>(colour)];
        out += '#';
        appendNumber(out, colour);
        out += ";2";
        for (const int component : {entry.red, entry.green, entry.blue}) {
            out += ';';
            appendNumber(out, ((component & 63) * 100 + 31) / 63);
        }
    }
    for (int row = 0; row < height; row += 6) {
        band_->fill(pixels, row, height, scaleY);
        band_->append(scaleX, out);
    }
    out += "\x1b\\";
}

void appendKittyImage(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
                      int columns, int rows, std::string& out) {
    const platform::ColourTable colours = platform::colourTableOf<platform::argbOf>(palette);
    // A pixel's three bytes are four base64 digits exactly, so a chunk of 4096 digits is 1024
    // pixels and needs no padding.
    constexpr int pixelsPerChunk = 4096 / 4;
    for (int start = 0; start < platform::pixelCount; start += pixelsPerChunk) {
        const int end = std::min(start + pixelsPerChunk, platform::pixelCount);
        out += "\x1b_G";
        if (start == 0) {
            out += "a=T,f=24,s=320,v=200,i=1,p=1,C=1,q=2,c=";
            appendNumber(out, columns);
            out += ",r=";
            appendNumber(out, rows);
            out += ',';
        }
        out += end < platform::pixelCount ? "m=1;" : "m=0;";
        for (int i = start; i < end; ++i) {
            const std::uint32_t rgb = colours[pixels[static_cast<std::size_t>(i)]] & 0xFFFFFF;
            for (int shift = 18; shift >= 0; shift -= 6) out += base64Digits[(rgb >> shift) & 63];
        }
        out += "\x1b\\";
    }
}

}  // namespace crescent::terminal
