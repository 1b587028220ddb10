// playTone over any frequency and any single as the duration (NaN, the infinities, -0 and
// subnormals included), between stretches of time passing and stops, on the headless clock.
//
// Each call is checked against the tone rules stated on their own: the failure it raises and
// when, or the entry it queues, or that it stops or ignores. Every wait ends, the queue never
// holds more than the rules allow, the speaker's changes run forward in time, and once enough
// time has passed the engine is idle and the speaker silent: nothing is left stuck.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "devices/tone_engine.h"
#include "failure/run_failure.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "test_machine.h"

namespace crescent::fuzzing {
namespace {

using testing::TestMachine;

// A call's fate by the rules, decided before the call.
enum class Outcome { illegal, overflow, stops, ignored, badFrequency, queued };

struct Prediction {
    Outcome outcome;
    ToneEntry entry{};
};

Prediction predict(std::int16_t frequency, float duration) {
    if (std::signbit(duration)) return {Outcome::illegal};
    if (duration == 0.0f) return {Outcome::stops};
    // nearbyint rounds ties to even in the default rounding mode; NaN and the infinities fall
    // outside every range.
    const double ticks = std::nearbyint(static_cast<double>(duration));
    if (!(ticks >= -2147483648.0 && ticks <= 2147483647.0)) return {Outcome::overflow};
    if (ticks > 65535.0) return {Outcome::illegal};
    const double units = std::min(std::nearbyint(static_cast<double>(duration) * 22.0), 65535.0);
    if (units == 0.0) return {Outcome::ignored};
    if (frequency < 0 || (frequency >= 1 && frequency <= 36)) return {Outcome::badFrequency};
    const double periods = std::min(units + std::floor(units / 2.0), 65535.0);
    const auto divisor = static_cast<std::uint16_t>(frequency == 0 ? 18 : 1193180 / frequency);
    return {Outcome::queued, ToneEntry{1, static_cast<std::uint16_t>(periods), divisor}};
}

class Recorder final : public ToneObserver {
public:
    void queued(const ToneEntry& entry) override {
        last = entry;
        ++count;
    }
    ToneEntry last{};
    int count = 0;
};

// Calls per input: each may wait up to two full-length tones, so this keeps an input quick.
constexpr int mostCalls = 64;

class ToneFuzz {
public:
    explicit ToneFuzz(FuzzInput& in) : in_(in) { machine_.tones.observer = &recorder_; }

    void run() {
        int calls = 0;
        while (!in_.done() && calls < mostCalls) {
            const std::uint8_t op = in_.byte();
            if (op < 200) {
                const std::int16_t frequency = op < 100 ? in_.int16() : (op < 150 ? 0 : 4000);
                play(frequency, in_.real());
                ++calls;
            } else if (op < 240) {
                const std::uint16_t periods = static_cast<std::uint16_t>(in_.int16());
                clock().sleepUntilPeriod(clock().nowPeriod() + periods);
                tones().catchUp();
            } else {
                tones().stopTones();
                checkIdle();
            }
            check(tones().pending() <= 2, "at most two entries ever wait");
        }
        // The longest tone sounding plus two waiting: after that much time, all is quiet.
        clock().sleepUntilPeriod(clock().nowPeriod() + 3 * 65536);
        tones().catchUp();
        checkIdle();
        const auto& changes = tm_.headless.speakerChanges();
        for (std::size_t i = 1; i < changes.size(); ++i) {
            check(changes[i - 1].period <= changes[i].period, "speaker changes run forward");
        }
        check(changes.empty() || changes.back().divisor == 0, "the speaker ends silent");
    }

private:
    ToneEngine& tones() { return machine_.tones; }
    platform::Clock& clock() { return machine_.platform.clock; }

    void checkIdle() {
        check(!tones().running() && tones().pending() == 0 && tones().remaining() == 0,
              "the engine is idle");
    }

    void play(std::int16_t frequency, float duration) {
        const Prediction prediction = predict(frequency, duration);
        const int pendingBefore = tones().pending();
        const std::uint16_t remainingBefore = tones().remaining();
        const int queuedBefore = recorder_.count;
        std::optional<RunFailure> failure;
        try {
            playTone(tones(), frequency, duration);
        } catch (const RunFailure& raised) {
            failure = raised;
        }
        const bool unchanged = tones().pending() == pendingBefore &&
                               tones().remaining() == remainingBefore &&
                               recorder_.count == queuedBefore;
        switch (prediction.outcome) {
            case Outcome::illegal:
            case Outcome::overflow: {
                check(failure.has_value(), "a duration the rules refuse fails");
                const FailureCode code = prediction.outcome == Outcome::illegal
                                             ? FailureCode::illegalFunctionCall
                                             : FailureCode::overflow;
                checkFailure(*failure, {code});
                check(unchanged, "a refused duration fails before the wait");
                break;
            }
            case Outcome::stops:
                check(!failure, "a zero duration does not fail");
                checkIdle();
                break;
            case Outcome::ignored:
                check(!failure && unchanged, "a duration too short to queue does nothing");
                break;
            case Outcome::badFrequency:
                check(failure.has_value(), "a frequency the rules refuse fails");
                checkFailure(*failure, {FailureCode::illegalFunctionCall});
                // Only after the wait: at most one entry waits, the tone is in its last period.
                check(tones().pending() <= 1 && tones().remaining() <= 1,
                      "the frequency is checked after the wait");
                check(recorder_.count == queuedBefore, "a refused tone is not queued");
                break;
            case Outcome::queued: {
                check(!failure, "a tone the rules accept is queued");
                const ToneEntry& entry = recorder_.last;
                check(recorder_.count == queuedBefore + 1, "one entry is queued");
                check(entry.kind == 1 && entry.periods == prediction.entry.periods &&
                          entry.divisor == prediction.entry.divisor,
                      "the entry has the length and divisor of the rules");
                check(tones().running() && tones().remaining() <= 1,
                      "the engine runs and the sounding tone is in its last period");
                break;
            }
        }
    }

    FuzzInput& in_;
    TestMachine tm_;
    Machine& machine_ = tm_.machine;
    Recorder recorder_;
};

}  // namespace
}  // namespace crescent::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    crescent::fuzzing::FuzzInput input(data, size);
    crescent::fuzzing::ToneFuzz(input).run();
    return 0;
}
