// The show's time in a page: the page's monotonic milliseconds, standing still while the page
// is hidden. Browsers wake a hidden page only now and then, and a show that went on through
// those wakes would run its tone engine in bursts, cutting its tones short; so the show waits,
// exactly where it was, until it is seen again.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace crescent::web {

class PageClock {
public:
    explicit PageClock(double startMilliseconds) : start_(startMilliseconds) {}

    // Nanoseconds of the show's time at the page's `milliseconds`.
    std::int64_t nanosecondsAt(double milliseconds) const {
        const double shown = hiddenSince_ ? *hiddenSince_ : milliseconds;
        return std::llround((shown - start_ - hiddenFor_) * 1e6);
    }

    // The page was hidden, or shown again, at `milliseconds`.
    void hidden(double milliseconds) {
        if (!hiddenSince_) hiddenSince_ = milliseconds;
    }
    void shown(double milliseconds) {
        if (!hiddenSince_) return;
        hiddenFor_ += milliseconds - *hiddenSince_;
        hiddenSince_.reset();
    }
    bool isHidden() const { return hiddenSince_.has_value(); }

private:
    const double start_;
    double hiddenFor_ = 0;
    std::optional<double> hiddenSince_;
};

}  // namespace crescent::web
