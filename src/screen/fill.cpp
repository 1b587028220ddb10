#include "screen/fill.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "failure/run_failure.h"
#include "pacing/pacer.h"
#include "screen/pixels.h"

namespace crescent {

SpanQueue::SpanQueue(std::size_t capacity, CallSite site) : capacity_(capacity) {
    // A fill always queues its start span and may queue another before taking one.
    if (capacity < 2) raiseFailure(FailureCode::outOfMemory, site);
    spans_.reset(new (std::nothrow) Slot[capacity]);
    if (!spans_) raiseFailure(FailureCode::outOfMemory, site);
}

void SpanQueue::push(const FillSpan& span, CallSite site) {
    if (waiting_ == capacity_) raiseFailure(FailureCode::outOfMemory, site);
    // The back lies less than a whole turn past the front: one subtraction wraps it.
    std::size_t back = front_ + waiting_;
    if (back >= capacity_) back -= capacity_;
    std::memcpy(spans_[back].bytes, &span, sizeof span);
    ++waiting_;
    mostWaiting_ = std::max(mostWaiting_, waiting_);
}

FillSpan SpanQueue::pop() {
    FillSpan span;
    std::memcpy(&span, spans_[front_].bytes, sizeof span);
    if (++front_ == capacity_) front_ = 0;
    --waiting_;
    return span;
}

namespace {

constexpr FillDirection opposite(FillDirection direction) {
    return direction == FillDirection::up ? FillDirection::down : FillDirection::up;
}

// Columns first..last of one row, just painted; `changed` when any of them had another
// colour than the paint colour before.
struct Run {
    int first;
    int last;
    bool changed;
};

// One call's span fill: the scans of a row and the processing of queued spans.
class SpanFill {
public:
    SpanFill(Screen& screen, std::uint8_t paint, std::uint8_t border, SpanQueue& queue,
             CallSite site)
        : screen_(screen),
          clip_(screen.clipRect),
          paint_(paint),
          border_(border),
          queue_(queue),
          site_(site) {}

    // Paints the region around (x, y), which lies in the drawing area on a pixel that is not a
    // border pixel, and follows it until the queue runs dry.
    void fillFrom(int x, int y) {
        std::uint8_t* row = screen_.row(y);
        const Run run = *scanRight(row, x, 1);
        const Run left = scanLeft(row, x);
        const FillSpan start{static_cast<std::int16_t>(y), static_cast<std::int16_t>(left.first),
                             static_cast<std::uint16_t>(run.last - left.first + 1),
                             FillDirection::down};
        screen_.display.invalidate();
        // The start span is followed both ways whether or not it changed anything.
        queue_.push(start, site_);
        FillSpan upward = start;
        upward.direction = FillDirection::up;
        follow(upward);
        while (!queue_.empty()) follow(queue_.pop());
    }

    std::int32_t painted() const { return painted_; }

private:
    // Examines the row beside `span` in its direction, paints the runs found there and queues
    // the new spans that still have a neighbouring row to examine.
    void follow(const FillSpan& span) {
        const int t = span.row + (span.direction == FillDirection::up ? -1 : 1);
        if (t < clip_.top || t > clip_.bottom) return;
        std::uint8_t* row = screen_.row(t);
        const int parentLast = span.left + span.length - 1;
        const std::optional<Run> found = scanRight(row, span.left, span.length);
        if (!found) return;
        const Run left = scanLeft(row, found->first);
        const int leftLength = found->first - left.first;
        // A left part of one pixel lies under the border pixel just left of the parent span,
        // so looking back from it would find nothing.
        if (leftLength >= 2 && left.changed) {
            queue(t, left.first, leftLength, opposite(span.direction));
        }
        if (left.changed || found->changed) {
            queue(t, left.first, found->last - left.first + 1, span.direction);
        }
        int last = found->last;
        for (;;) {
            const int remaining = parentLast - last;
            if (remaining == 0) return;
            if (remaining < 0) {
                // The run reaches past the parent span, whose right neighbour is a border
                // pixel; what lies beyond that must be looked at from this row backward.
                if (-remaining >= 2) {
                    queue(t, parentLast + 2, -remaining - 1, opposite(span.direction));
                }
                return;
            }
            const std::optional<Run> next = scanRight(row, last + 1, remaining);
            if (!next) return;
            if (next->changed) queue(t, next->first, next->last - next->first + 1, span.direction);
            last = next->last;
        }
    }

    void queue(int row, int left, int length, FillDirection direction) {
        queue_.push(FillSpan{static_cast<std::int16_t>(row), static_cast<std::int16_t>(left),
                             static_cast<std::uint16_t>(length), direction},
                    site_);
    }

    // Skips up to `budget` border pixels from `column`, then paints the run that begins at
    // the first other pixel, up to the next border pixel or the right edge. Nothing when the
    // budget or the row runs out first.
    std::optional<Run> scanRight(std::uint8_t* row, int column, int budget) {
        const int limit = std::min(column + budget - 1, static_cast<int>(clip_.right));
        int first = column;
        while (first <= limit && row[first] == border_) ++first;
        if (first > limit) return std::nullopt;
        const int rowEnd = clip_.right + 1;
        const void* stop =
            std::memchr(row + first, border_, static_cast<std::size_t>(rowEnd - first));
        const int end =
            stop ? static_cast<int>(static_cast<const std::uint8_t*>(stop) - row) : rowEnd;
        return paintRun(row, first, end - 1);
    }

    // Paints leftward from just left of `column` down to the left edge, stopping before the
    // first border pixel. The run may be empty.
    Run scanLeft(std::uint8_t* row, int column) {
        int first = column;
        while (first > clip_.left && row[first - 1] != border_) --first;
        return paintRun(row, first, column - 1);
    }

    Run paintRun(std::uint8_t* row, int first, int last) {
        const std::uint8_t* begin = row + first;
        const std::uint8_t* end = row + last + 1;
        const bool changed =
            std::find_if(begin, end, [this](std::uint8_t v) { return v != paint_; }) != end;
        if (last >= first)
            std::memset(row + first, paint_, static_cast<std::size_t>(last - first + 1));
        painted_ += last - first + 1;
        return Run{first, last, changed};
    }

    Screen& screen_;
    const ClipRect& clip_;
    const std::uint8_t paint_;
    const std::uint8_t border_;
    SpanQueue& queue_;
    const CallSite site_;
    std::int32_t painted_ = 0;
};

}  // namespace

std::int32_t fillWithQueue(Screen& screen, Point start, std::int16_t paint, std::int16_t border,
                           SpanQueue& queue, CallSite site) {
    if (!screen.clipRect.contains(start.x, start.y)) return 0;
    const std::uint8_t paintIndex = colourOrForeground(screen, paint);
    const std::uint8_t borderIndex = border == -1 ? paintIndex : colourIndex(border);
    if (screen.row(start.y)[start.x] == borderIndex) return 0;
    SpanFill fill(screen, paintIndex, borderIndex, queue, site);
    fill.fillFrom(start.x, start.y);
    return fill.painted();
}

void fillRegion(Screen& screen, Point start, std::int16_t paint, std::int16_t border,
                CallSite site) {
    screen.graphicsCursor = start;
    requireGraphicsMode(screen, site);
    SpanQueue queue(spanQueueCapacity, site);
    const std::int32_t painted = fillWithQueue(screen, start, paint, border, queue, site);
    screen.pacer.spend(cost::drawingCall + painted * cost::fillPixel);
}

}  // namespace crescent
