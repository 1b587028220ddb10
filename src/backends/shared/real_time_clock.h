// The one real-time pacing loop: the contract's clock for every backend that shows the show as
// it happens. The show's time is kept by the pace (show_pace.h); the backend supplies only its
// host: its monotonic clock, what must go on while the show waits, and a sleep.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "backends/shared/show_pace.h"
#include "backends/shared/show_record.h"
#include "platform/platform.h"

namespace crescent::shared {

// What a backend does for the clock. Every method is called on the show's thread.
class RealTimeHost {
public:
    virtual ~RealTimeHost() = default;
    // Nanoseconds on the host's monotonic clock, counted from any fixed start.
    virtual std::int64_t now() const = 0;
    // Called at every pacing point of the show's work and after every sleep, with the host's
    // `now`: reads the events that have come and presents a picture that is due. Cheap when
    // nothing is due. (A wait for a period or a key that ends without sleeping is no pacing
    // point: a show behind the wall clock catches up through its tone waits in one burst, and a
    // page that took its thread back in the middle would hear the tones' changes late.)
    virtual void keepAlive(std::int64_t now) = 0;
    // Sleeps until the host's clock reaches `wake` (which may be `never`), or earlier, when
    // the host has something of its own due sooner.
    virtual void sleepUntil(std::int64_t wake) = 0;
    // Whether anything is reported: nothing waits any more, the program has it to answer.
    virtual bool reported() const = 0;
};

// Why the show is held. A hold of each reason is on or off; the show goes on when none is on.
enum class HoldReason : std::uint8_t {
    hidden = 1,        // nobody can see the picture (a hidden page)
    paused = 2,        // the user asked for a pause
    firstPicture = 4,  // the picture is made but not yet on screen
};

class RealTimeClock final : public platform::Clock {
public:
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

    explicit RealTimeClock(RealTimeHost& host) : host_(host) {}
    RealTimeClock(const RealTimeClock&) = delete;
    RealTimeClock& operator=(const RealTimeClock&) = delete;

    void spend(std::int64_t nanoseconds) override;
    std::int64_t nowPeriod() const override;
    void sleepUntilPeriod(std::int64_t period) override;

    // Waits, keeping the host alive, until `done` holds (or anything is reported). The wait's
    // time passes for the show as well.
    void waitFor(const std::function<bool()>& done);
    // The show has just waited for something outside the clock (a blocking read the host
    // kept alive itself): that time has passed for the show too.
    void waited();

    // While any hold is on, the show's time stands still: the show stops at its next pacing
    // point and stays there, the host kept alive. Released, it goes on from exactly where it
    // stood, the time held counted for nothing, so nothing is rushed to make up for it. A
    // report ends every wait, held or not.
    void hold(HoldReason reason);
    void release(HoldReason reason);
    bool isHeld() const { return holds_ != 0; }
    bool isHeld(HoldReason reason) const {
        return (holds_ & static_cast<std::uint8_t>(reason)) != 0;
    }

    // The show starts when its picture is on screen, however long a loaded machine takes to
    // make the window: until then the clock keeps to the show's own time and holds nothing
    // back. Once the host has made the picture (`awaitFirstPicture`), the show waits at its
    // next pacing point until the host has presented it (`firstPictureShown`); from that
    // moment the wall clock runs, starting at the show's time, so nothing of the opening is
    // rushed to make up for the wait.
    void awaitFirstPicture();
    void firstPictureShown();

    // The host's time less the time held: the wall clock the show is paced against.
    std::int64_t wallTime() const;
    // The show's time, in nanoseconds on the wall clock's count.
    std::int64_t showTime() const { return pace_.time(); }

    // Writes when the picture was first shown and every arrears let go to `record`.
    void recordTo(ShowRecord* record) { record_ = record; }

private:
    // Whether the host is kept alive before the first look at the clock (after the show's
    // work) or only after each sleep (a wait of the show's own).
    enum class Start : std::uint8_t { afterWork, waiting };
    void waitUntil(std::int64_t deadline, const std::function<bool()>& done, Start start);
    // Records the arrears let go since the last look.
    void noteForgiven();

    RealTimeHost& host_;
    ShowPace pace_;
    bool started_ = false;  // the first picture has been shown
    ShowRecord* record_ = nullptr;
    std::int64_t forgivenRecorded_ = 0;
    std::uint8_t holds_ = 0;
    std::int64_t heldSince_ = 0;  // host time
    std::int64_t heldFor_ = 0;    // ns, every hold before the current one
};

// `time` rounded up to a whole number of `step`s (`never` and times near it left alone): where
// a host ends the show's sleeps on a grid, so that it wakes at most once a step for them.
constexpr std::int64_t roundedUp(std::int64_t time, std::int64_t step) {
    if (time >= RealTimeClock::never - step) return time;
    return (time + step - 1) / step * step;
}

}  // namespace crescent::shared
