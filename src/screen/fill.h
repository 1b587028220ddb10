// Region fill: paints the 4-connected area around a start point that is bounded by pixels of
// a border colour, one horizontal span at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "failure/call_site.h"
#include "screen/screen.h"

namespace crescent {

enum class FillDirection : std::uint8_t { up, down };

// A painted span whose neighbouring row in `direction` is still to be examined.
struct FillSpan {
    std::int16_t row = 0;
    std::int16_t left = 0;
    std::uint16_t length = 1;
    FillDirection direction = FillDirection::down;
};

// A first-in, first-out queue of spans whose storage is reserved once, when it is made; adding
// and taking spans allocates nothing.
class SpanQueue {
public:
    // Reserves room for `capacity` spans; "Out of memory" when fewer than 2 fit or the room
    // cannot be had.
    SpanQueue(std::size_t capacity, CallSite site);

    // "Out of memory" when the queue is full.
    void push(const FillSpan& span, CallSite site);
    // The oldest span; the queue must not be empty.
    FillSpan pop();
    bool empty() const { return waiting_ == 0; }
    // The most spans that have waited at once since the queue was made.
    std::size_t mostWaiting() const { return mostWaiting_; }

private:
    // Raw room for one span: reserving the queue then costs no more than the allocation,
    // where constructing its few thousand spans up front would cost more than a fill.
    struct Slot {
        alignas(FillSpan) unsigned char bytes[sizeof(FillSpan)];
    };
    std::unique_ptr<Slot[]> spans_;
    std::size_t capacity_;
    std::size_t front_ = 0;
    std::size_t waiting_ = 0;
    std::size_t mostWaiting_ = 0;
};

// The room each fill reserves: far more spans than any picture of the show needs at once.
inline constexpr std::size_t spanQueueCapacity = 4096;

// Paints the region around `start` in `paint` (-1: the foreground colour), bounded by pixels
// of `border` (-1: the paint colour). The graphics cursor moves to `start`. "Illegal function
// call" in text mode; "Out of memory" when the span queue cannot be reserved or overflows.
void fillRegion(Screen& screen, Point start, std::int16_t paint, std::int16_t border,
                CallSite site = CallSite::here());

// The fill after the span queue is prepared, on a queue the caller made: `fillRegion` makes
// one of `spanQueueCapacity` spans, and tests hand in their own to watch it. Relies on the
// caller for the cursor and the mode check. Returns the number of pixels painted.
std::int32_t fillWithQueue(Screen& screen, Point start, std::int16_t paint, std::int16_t border,
                           SpanQueue& queue, CallSite site);

}  // namespace crescent
