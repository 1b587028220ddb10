// The picture scaled sharply into its place in a window, on the CPU: the same two steps as on
// the GPU (whole-number nearest neighbour, then one linear step), done at once and only for the
// rows that changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/desktop/picture_layout.h"
#include "backends/shared/picture_changes.h"
#include "platform/platform.h"

namespace crescent::desktop {

// Window rows `first` to `last`, inclusive; none when `first > last`.
struct RowSpan {
    int first = 0;
    int last = -1;
    bool empty() const { return first > last; }
    int count() const { return last - first + 1; }
};

class SharpScaler {
public:
    // For a window of `width` x `height` pixels (each at least 1); every row is then stale.
    void resize(int width, int height);
    const PictureLayout& layout() const { return layout_; }
    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }

    // Scales the `changed` picture rows anew (all of them after `resize`) and returns the
    // window rows whose pixels that changes.
    RowSpan update(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
                   const shared::ChangedRows& changed);
    // Writes window rows `rows` across the picture's place: `out` is where the place's left
    // edge meets row `rows.first`, and rows are `pitch` bytes apart.
    void writeRows(RowSpan rows, std::uint32_t* out, std::ptrdiff_t pitch) const;
    // Writes the whole window from its first pixel at `out`: the picture and the black bars.
    void writeWindow(std::uint32_t* out, std::ptrdiff_t pitch) const;

    // Where a window pixel's colour comes from along one axis: picture pixel `first`, blended
    // with `weight` / 256 of picture pixel `second` (weight 0 where both steps land in one).
    struct Tap {
        int first = 0;
        int second = 0;
        std::uint32_t weight = 0;
    };

private:
    PictureLayout layout_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    std::vector<Tap> columns_;  // one per column of the picture's place
    std::vector<Tap> rows_;     // one per row of the picture's place
    // Each picture row already scaled across the place, kept for the rows that stay unchanged.
    std::vector<std::uint32_t> scaledRows_;
    bool stale_ = true;
};

// The taps of `outputSize` pixels showing `sourceSize` pixels that were first repeated to
// `scaledSize` (a whole multiple of it), as a linear filter samples them: at each output
// pixel's centre, between the two nearest repeated pixels' centres.
std::vector<SharpScaler::Tap> linearTaps(int sourceSize, int scaledSize, int outputSize);

}  // namespace crescent::desktop
