// A record of what the show did in real time, a line each, for tests that judge the sound and
// the timeline by what the program did rather than by guesses at the machine's load. Kept
// only when asked for; the show never reads it.
//
// The lines, in the order things happened on the show's side:
//   rate RATE                          the sound device opened at RATE samples a second
//   shown STEADY SHOW                  the first picture was on screen at STEADY ns of the
//                                      system's monotonic clock, SHOW ns into the show's time
//   forgave SHOW NS                    the show fell behind by more than it may: its time
//                                      moved on by NS at SHOW
//   tone SAMPLE PERIOD DIVISOR PERIODS LATENCY
//                                      the sound began the speaker's change (PERIOD, DIVISOR,
//                                      PERIODS) at sample SAMPLE of the device's stream
//   break KIND SAMPLE LATENESS LATENCY the sound broke there (started, moved, cut, resumed,
//                                      eased or held; see SquareWaveRenderer::Break)
//   lost N                             N of the sound's events did not reach the record
// LATENCY is the sound's latency, in samples, once the change or break was made.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "backends/shared/square_wave.h"

namespace crescent::shared {

class ShowRecord {
public:
    // Each line, without its line end, goes to `write`.
    explicit ShowRecord(std::function<void(std::string_view)> write) : write_(std::move(write)) {}

    void soundOpened(int sampleRate);
    void shown(std::int64_t showTime);
    void forgave(std::int64_t showTime, std::int64_t nanoseconds);
    void sound(const SquareWaveRenderer::Event& event);
    void lost(std::int64_t events);

private:
    std::function<void(std::string_view)> write_;
};

}  // namespace crescent::shared
