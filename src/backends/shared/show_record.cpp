/*
 * Turns what happened in the show and its sound into lines of text and hands each to the callback
 * the record was built with. Each method builds its line in a fixed buffer on the stack and calls
 * the callback before it returns, on the caller's own thread, with no lock and no queue.
 */
#include "backends/shared/show_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace crescent::shared {

namespace {

const char* nameOf(SquareWaveRenderer::BreakKind kind) {
    using Kind = SquareWaveRenderer::BreakKind;
    switch (kind) {
        case Kind::started:
            return "started";
        case Kind::moved:
            return "moved";
        case Kind::cut:
            return "cut";
        case Kind::resumed:
            return "resumed";
        case Kind::eased:
            return "eased";
        case Kind::held:
            return "held";
    }
    return "";
}

// A line of the record: its words and numbers, a space between each. Made without printf,
// which the page's speaker module would otherwise carry for the record alone.
class Line {
public:
    Line& operator<<(std::string_view word) {
        space();
        // A word that does not fit is cut to the room left, so the copy stays within the buffer.
        const std::size_t length = std::min(word.size(), text_.size() - length_);
        std::copy_n(word.begin(), length, text_.begin() + static_cast<std::ptrdiff_t>(length_));
        length_ += length;
        return *this;
    }
    Line& operator<<(std::int64_t number) {
        space();
        // The new length is where the digits end: after "rate" and its space, 48000 takes it from
        // 5 to 10.
        length_ = static_cast<std::size_t>(
            std::to_chars(text_.data() + length_, text_.data() + text_.size(), number).ptr -
            text_.data());
        return *this;
    }
    std::string_view text() const { return {text_.data(), length_}; }

private:
    void space() {
        if (length_ > 0 && length_ < text_.size()) text_[length_++] = ' ';
    }

    // The longest line, a tone's, has five numbers of at most 20 characters.
    std::array<char, 128> text_{};
    std::size_t length_ = 0;
};

}  // namespace

void ShowRecord::soundOpened(int sampleRate) {
    // The text points into the temporary line, which lives until the call returns; a callback that
    // keeps it must copy it.
    write_((Line() << "rate" << std::int64_t{sampleRate}).text());
}

void ShowRecord::shown(std::int64_t showTime) {
    const std::int64_t steady = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
    write_((Line() << "shown" << steady << showTime).text());
}

void ShowRecord::forgave(std::int64_t showTime, std::int64_t nanoseconds) {
    write_((Line() << "forgave" << showTime << nanoseconds).text());
}

void ShowRecord::sound(const SquareWaveRenderer::Event& event) {
    Line line;
    if (event.isBreak) {
        // Lateness depends on the kind: for eased it is how many samples earlier the start was
        // moved, for held how many the hold lasted.
        line << "break" << nameOf(event.kind) << event.sample << event.lateness << event.latency;
    } else {
        // A change that switches the speaker off comes this way too, with divisor 0.
        line << "tone" << event.sample << event.change.period << std::int64_t{event.change.divisor}
             << std::int64_t{event.change.periods} << event.latency;
    }
    write_(line.text());
}

void ShowRecord::lost(std::int64_t events) {
    write_((Line() << "lost" << events).text());
}

}  // namespace crescent::shared
