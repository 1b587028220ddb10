#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

#include "backends/shared/speaker_timeline.h"
#include "backends/shared/square_wave.h"

namespace crescent {
namespace {

constexpr int sampleRate = 48000;
constexpr std::uint16_t tickDivisor = 298;    // playTone(4000, 0.3): 10 periods
constexpr std::uint16_t buzzDivisor = 29829;  // playTone(40, 0.07): 3 periods
constexpr std::uint16_t restDivisor = 18;     // playTone(0, ...): about 66 kHz
constexpr std::int64_t passStart = 5;         // the first pass begins after a little silence
constexpr std::int64_t passPeriods = 916;     // 2 x (20 x (10 + 3) + 99) + 198
constexpr std::int64_t tailPeriods = 60;      // silence rendered after the last pass

struct Tone {
    std::uint16_t divisor;
    std::int64_t periods;
};

// One pass of cricket chirps: two chirps of twenty tick-buzz pairs, each chirp followed by a
// rest of 3 ticks, then a rest of 6 ticks.
std::vector<Tone> chirpPass() {
    std::vector<Tone> tones;
    for (int chirp = 1; chirp <= 2; ++chirp) {
        for (int i = 1; i <= 20; ++i) {
            tones.push_back({tickDivisor, 10});
            tones.push_back({buzzDivisor, 3});
        }
        tones.push_back({restDivisor, 99});
    }
    tones.push_back({restDivisor, 198});
    return tones;
}

// Where each tone begins, in engine periods, for tones played back to back from `start`.
struct PlacedTone {
    std::uint16_t divisor;
    std::int64_t start;
    std::int64_t end;
};

std::vector<PlacedTone> place(const std::vector<Tone>& tones, std::int64_t start) {
    std::vector<PlacedTone> placed;
    for (const Tone& tone : tones) {
        placed.push_back({tone.divisor, start, start + tone.periods});
        start += tone.periods;
    }
    return placed;
}

// Two passes back to back, then the speaker switched off, as the tone engine reports them.
std::vector<PlacedTone> twoPasses() {
    std::vector<Tone> tones = chirpPass();
    const std::vector<Tone> second = chirpPass();
    tones.insert(tones.end(), second.begin(), second.end());
    std::vector<PlacedTone> placed = place(tones, passStart);
    EXPECT_EQ(placed.back().end, passStart + 2 * passPeriods);
    return placed;
}

std::vector<SpeakerChange> eventsOf(const std::vector<PlacedTone>& tones) {
    std::vector<SpeakerChange> events;
    for (const PlacedTone& tone : tones) events.push_back({tone.start, tone.divisor});
    events.push_back({tones.back().end, 0});
    return events;
}

// The exact position of the start of engine period `period`, in samples.
double samplePosition(std::int64_t period) {
    return static_cast<double>(period) * 2048.0 * sampleRate / 1193180.0;
}

std::size_t samplesThrough(std::int64_t period) {
    return static_cast<std::size_t>(samplePosition(period)) + 1;
}

std::vector<std::int16_t> render(const std::vector<SpeakerChange>& events, std::size_t count,
                                 std::size_t chunk, std::int64_t delay = 0) {
    SpeakerTimeline timeline;
    for (const SpeakerChange& event : events) EXPECT_TRUE(timeline.push(event));
    SquareWaveRenderer renderer(timeline, sampleRate);
    renderer.setDelay(delay);
    std::vector<std::int16_t> samples(count);
    for (std::size_t at = 0; at < count; at += chunk) {
        renderer.render(std::span(samples).subspan(at, std::min(chunk, count - at)));
    }
    EXPECT_EQ(renderer.samplesRendered(), static_cast<std::int64_t>(count));
    return samples;
}

std::vector<std::int16_t> renderTwoPasses() {
    const std::vector<PlacedTone> tones = twoPasses();
    const std::size_t count = samplesThrough(tones.back().end + tailPeriods);
    return render(eventsOf(tones), count, count);
}

bool isRest(std::uint16_t divisor) {
    return divisor == restDivisor;
}

// The silent stretches: a rest (or the silence before and after the passes) from the period
// where sound stops to the period where it starts again.
struct Silence {
    std::int64_t from;
    std::int64_t to;  // 0: the silence lasts to the end of what is rendered
};

std::vector<Silence> silences(const std::vector<PlacedTone>& tones) {
    std::vector<Silence> found{{0, tones.front().start}};
    for (std::size_t i = 0; i < tones.size(); ++i) {
        if (!isRest(tones[i].divisor) || (i > 0 && isRest(tones[i - 1].divisor))) continue;
        std::size_t next = i;
        while (next < tones.size() && isRest(tones[next].divisor)) ++next;
        found.push_back({tones[i].start, next < tones.size() ? tones[next].start : 0});
    }
    return found;
}

// The run of exact zeros around `inside`: [first, end).
std::pair<std::size_t, std::size_t> zeroRun(const std::vector<std::int16_t>& samples,
                                            std::size_t inside) {
    std::size_t first = inside;
    std::size_t end = inside;
    while (first > 0 && samples[first - 1] == 0) --first;
    while (end < samples.size() && samples[end] == 0) ++end;
    return {first, end};
}

TEST(SquareWave, SoundStartsAndStopsOnThePeriodBoundariesAndRestsAreExactZeros) {
    const std::vector<PlacedTone> tones = twoPasses();
    const std::vector<std::int16_t> samples = renderTwoPasses();
    SpeakerTimeline unused;
    const int fade = SquareWaveRenderer(unused, sampleRate).fadeSamples();
    const std::vector<Silence> found = silences(tones);
    // Before the passes, after each chirp of each pass, and after the speaker is switched off.
    ASSERT_EQ(found.size(), 5u);
    for (const Silence& silence : found) {
        SCOPED_TRACE(silence.from);
        // The fade-out begins at the boundary and its last sample is the first silent one.
        const double stops = silence.from == 0 ? 0 : samplePosition(silence.from) + fade - 1;
        const auto [first, end] = zeroRun(samples, static_cast<std::size_t>(stops) + fade + 1);
        // Each change applies from the first sample at or after its boundary.
        EXPECT_GE(static_cast<double>(first), stops);
        EXPECT_LT(static_cast<double>(first), stops + 1);
        if (silence.to == 0) {
            EXPECT_EQ(end, samples.size());
        } else {
            EXPECT_GE(static_cast<double>(end), samplePosition(silence.to));
            EXPECT_LT(static_cast<double>(end), samplePosition(silence.to) + 1);
        }
    }
}

TEST(SquareWave, ChirpsSoundWithoutGaps) {
    const std::vector<PlacedTone> tones = twoPasses();
    const std::vector<std::int16_t> samples = renderTwoPasses();
    for (const PlacedTone& tone : tones) {
        if (isRest(tone.divisor)) continue;
        const auto first = static_cast<std::size_t>(samplePosition(tone.start)) + 1;
        const auto end = static_cast<std::size_t>(samplePosition(tone.end));
        for (std::size_t at = first; at + 1 < end; ++at) {
            ASSERT_FALSE(samples[at] == 0 && samples[at + 1] == 0)
                << "silence inside the tone from period " << tone.start << " at sample " << at;
        }
    }
}

TEST(SquareWave, TheTickSoundsAt1193180Over298Hz) {
    const std::vector<PlacedTone> tones = twoPasses();
    const std::vector<std::int16_t> samples = renderTwoPasses();
    int measured = 0;
    for (const PlacedTone& tone : tones) {
        if (tone.divisor != tickDivisor) continue;
        // Upward zero crossings, placed between samples by linear interpolation.
        std::vector<double> crossings;
        const auto first = static_cast<std::size_t>(samplePosition(tone.start)) + 2;
        const auto end = static_cast<std::size_t>(samplePosition(tone.end)) - 1;
        for (std::size_t at = first; at + 1 < end; ++at) {
            const double a = samples[at];
            const double b = samples[at + 1];
            if (a < 0 && b >= 0) crossings.push_back(static_cast<double>(at) + a / (a - b));
        }
        ASSERT_GE(crossings.size(), 60u) << "tick from period " << tone.start;
        const double frequency = static_cast<double>(crossings.size() - 1) * sampleRate /
                                 (crossings.back() - crossings.front());
        EXPECT_NEAR(frequency, 1193180.0 / 298, 0.005 * 1193180.0 / 298)
            << "tick from period " << tone.start;
        ++measured;
    }
    EXPECT_EQ(measured, 80);
}

// The first sample at or after the start of `period`.
std::int64_t firstSampleOf(std::int64_t period) {
    return (period * 2048 * sampleRate + 1193180 - 1) / 1193180;
}

TEST(SquareWave, TheWaveKeepsItsPhaseFromOnePitchToTheNext) {
    // Follow the phase by hand: a quarter cycle in where sound starts out of silence, then
    // each sample advancing by the pitch in effect at the sample before. Wherever that puts a
    // sample clear of the wave's steps, it must lie on the matching half of the square, at the
    // full peak once the fade-in is over.
    const std::vector<PlacedTone> tones = twoPasses();
    const std::vector<std::int16_t> samples = renderTwoPasses();
    SpeakerTimeline unused;
    const int fade = SquareWaveRenderer(unused, sampleRate).fadeSamples();
    std::int64_t soundStart = 0;
    double phase = 0;
    double cyclesPerSample = 0;
    int checked = 0;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        if (isRest(tones[i].divisor)) continue;
        const std::int64_t first = firstSampleOf(tones[i].start);
        const std::int64_t end = firstSampleOf(tones[i].end);
        const double arrived = cyclesPerSample;
        cyclesPerSample = 1193180.0 / tones[i].divisor / sampleRate;
        if (i == 0 || isRest(tones[i - 1].divisor)) {
            phase = 0.25;
            soundStart = first;
        }
        for (std::int64_t at = first; at < end; ++at) {
            const double sinceHalf = phase < 0.5 ? phase : phase - 0.5;
            const double margin =
                1.5 * std::max(at == first ? arrived : cyclesPerSample, cyclesPerSample);
            if (sinceHalf > margin && 0.5 - sinceHalf > margin) {
                const std::int16_t sample = samples[static_cast<std::size_t>(at)];
                ASSERT_EQ(sample > 0, phase < 0.5) << "sample " << at << ", phase " << phase;
                ASSERT_NE(sample, 0) << "sample " << at;
                if (at >= soundStart + fade) {
                    ASSERT_EQ(std::abs(int{sample}), SquareWaveRenderer::peakLevel)
                        << "sample " << at;
                }
                ++checked;
            }
            phase += cyclesPerSample;
            phase -= std::floor(phase);
        }
    }
    EXPECT_GT(checked, 50000);
}

// The strength of frequency `hertz` in one second of `samples` from `first`, Hann windowed.
double strengthAt(const std::vector<std::int16_t>& samples, std::size_t first, double hertz) {
    const double pi = std::acos(-1.0);
    double real = 0;
    double imaginary = 0;
    for (int i = 0; i < sampleRate; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * pi * i / (sampleRate - 1));
        const double value = window * samples[first + static_cast<std::size_t>(i)];
        real += value * std::cos(2 * pi * hertz * i / sampleRate);
        imaginary += value * std::sin(2 * pi * hertz * i / sampleRate);
    }
    return std::hypot(real, imaginary);
}

TEST(SquareWave, TheTickIsBandLimited) {
    // A naive square wave's 11th and 13th harmonics (1/11 and 1/13 of the fundamental, about
    // -21 dB) fold back from beyond the sample rate to just beside the tick, where they beat
    // against it. Band-limited, they are all but gone.
    SpeakerTimeline timeline;
    ASSERT_TRUE(timeline.push({0, tickDivisor}));
    SquareWaveRenderer renderer(timeline, sampleRate);
    std::vector<std::int16_t> samples(sampleRate + 1000);
    renderer.render(samples);
    const double tick = 1193180.0 / tickDivisor;
    const double fundamental = strengthAt(samples, 1000, tick);
    for (int harmonic : {11, 13}) {
        const double folded = std::abs(harmonic * tick - sampleRate);
        ASSERT_LT(std::abs(folded - tick), 100.0);
        const double decibels = 20 * std::log10(strengthAt(samples, 1000, folded) / fundamental);
        EXPECT_LT(decibels, -50.0) << "harmonic " << harmonic << " folded to " << folded << " Hz";
    }
}

TEST(SquareWave, PeaksAtAboutAQuarterOfFullScale) {
    const std::vector<std::int16_t> samples = renderTwoPasses();
    int peak = 0;
    for (std::int16_t sample : samples) peak = std::max(peak, std::abs(int{sample}));
    EXPECT_GE(peak, 0.25 * 32767);
    EXPECT_LE(peak, 0.30 * 32767);
}

int largestStep(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t end) {
    int largest = 0;
    for (std::size_t at = first; at + 1 < end; ++at) {
        largest = std::max(largest, std::abs(samples[at + 1] - samples[at]));
    }
    return largest;
}

TEST(SquareWave, ChangesOfPitchStepNoMoreThanTheWaveItselfAndSoundFadesInAndOut) {
    const std::vector<PlacedTone> tones = twoPasses();
    const std::vector<std::int16_t> samples = renderTwoPasses();
    SpeakerTimeline unused;
    const int fade = SquareWaveRenderer(unused, sampleRate).fadeSamples();
    // The steepest step of a steady tick, away from any change: its band-limited edges.
    const PlacedTone& steady = tones[2];
    ASSERT_EQ(steady.divisor, tickDivisor);
    const int edge = largestStep(samples, samplesThrough(steady.start) + 5,
                                 static_cast<std::size_t>(samplePosition(steady.end)) - 5);
    EXPECT_GT(edge, SquareWaveRenderer::peakLevel);
    EXPECT_LT(edge, 2 * SquareWaveRenderer::peakLevel);
    // Sound fades in and out over 1 to 2 ms, so its first and last samples are quiet.
    EXPECT_GE(fade, sampleRate / 1000);
    EXPECT_LE(fade, sampleRate / 500);
    const int quiet = SquareWaveRenderer::peakLevel / (sampleRate / 1000);
    for (std::size_t i = 1; i < tones.size(); ++i) {
        const auto boundary = static_cast<std::size_t>(samplePosition(tones[i].start));
        const bool wasRest = isRest(tones[i - 1].divisor);
        const bool isRestNow = isRest(tones[i].divisor);
        SCOPED_TRACE(tones[i].start);
        if (!wasRest && !isRestNow) {
            EXPECT_LE(largestStep(samples, boundary - 3, boundary + 4), edge);
        } else if (wasRest && !isRestNow) {
            const auto [first, end] = zeroRun(samples, boundary - 2);
            EXPECT_LE(std::abs(int{samples[end]}), quiet);
        } else if (!wasRest && isRestNow) {
            const auto [first, end] = zeroRun(samples, boundary + fade + 2);
            EXPECT_LE(std::abs(int{samples[first - 1]}), quiet);
        }
    }
}

TEST(SquareWave, BlocksOfAnySizeRenderTheSameSamples) {
    const std::vector<PlacedTone> tones = twoPasses();
    const std::size_t count = samplesThrough(tones.back().end + tailPeriods);
    const std::vector<std::int16_t> whole = render(eventsOf(tones), count, count);
    for (std::size_t chunk : {1, 7, 480, 4096}) {
        EXPECT_EQ(render(eventsOf(tones), count, chunk), whole) << "blocks of " << chunk;
    }
}

TEST(SquareWave, TheDelayShiftsTheSoundByExactlyThatManySamples) {
    const std::vector<PlacedTone> tones = twoPasses();
    const std::size_t count = samplesThrough(tones.back().end + tailPeriods);
    const std::vector<std::int16_t> undelayed = render(eventsOf(tones), count, count);
    for (std::size_t delay : {1, 480, 12345}) {
        const std::vector<std::int16_t> delayed =
            render(eventsOf(tones), count + delay, 4096, static_cast<std::int64_t>(delay));
        EXPECT_TRUE(std::all_of(delayed.begin(), delayed.begin() + delay,
                                [](std::int16_t sample) { return sample == 0; }))
            << "delay " << delay;
        EXPECT_TRUE(std::equal(undelayed.begin(), undelayed.end(), delayed.begin() + delay))
            << "delay " << delay;
    }
}

TEST(SquareWave, OnlyTonesBelowTheLimitOfHearingAndHalfTheSampleRateSound) {
    struct Row {
        int sampleRate;
        std::uint16_t divisor;
        bool sounds;
    };
    const Row rows[] = {
        {48000, 0, false},     // speaker off
        {48000, 18, false},    // the rests: 66288 Hz
        {48000, 59, false},    // 20223 Hz
        {48000, 60, true},     // 19886 Hz
        {48000, 298, true},    // the tick
        {48000, 29829, true},  // the buzz
        {48000, 65535, true},  // 18.2 Hz
        {22050, 108, false},   // 11048 Hz, above half of 22050
        {22050, 109, true},    // 10947 Hz
        {44100, 60, true},     // 19886 Hz
    };
    for (const Row& row : rows) {
        SpeakerTimeline timeline;
        ASSERT_TRUE(timeline.push({0, row.divisor}));
        SquareWaveRenderer renderer(timeline, row.sampleRate);
        std::vector<std::int16_t> samples(row.sampleRate / 10);
        renderer.render(samples);
        const bool silent = std::all_of(samples.begin(), samples.end(),
                                        [](std::int16_t sample) { return sample == 0; });
        EXPECT_EQ(!silent, row.sounds) << row.sampleRate << " Hz, divisor " << row.divisor;
    }
}

TEST(SquareWave, ALateEventWithoutALengthAppliesAtOnceAndWithoutEventsTheSoundGoesOn) {
    SpeakerTimeline timeline;
    SquareWaveRenderer renderer(timeline, sampleRate);
    std::vector<std::int16_t> block(1000);
    renderer.render(block);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::int16_t s) { return s == 0; }));

    // Period 3 began at sample 247 of a stream already 1000 samples long.
    ASSERT_TRUE(timeline.push({3, tickDivisor}));
    renderer.render(block);
    EXPECT_NE(block[0], 0);
    EXPECT_FALSE(timeline.peek().has_value());
    // No further event: the tick goes on, block after block.
    for (int i = 0; i < 5; ++i) {
        renderer.render(block);
        EXPECT_EQ(std::count(block.begin(), block.end(), 0), 0) << "block " << i;
        EXPECT_NE(*std::max_element(block.begin(), block.end()), 0);
        EXPECT_NE(*std::min_element(block.begin(), block.end()), 0);
    }
    EXPECT_EQ(renderer.samplesRendered(), 7000);
}

// The first and one past the last sample of `samples` that is not zero.
std::pair<std::size_t, std::size_t> soundIn(const std::vector<std::int16_t>& samples) {
    const auto sounds = [](std::int16_t sample) { return sample != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), sounds);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), sounds);
    return {static_cast<std::size_t>(first - samples.begin()),
            static_cast<std::size_t>(samples.rend() - last)};
}

// Sound stops with a fade that begins at the boundary; its last sample is the first silent one.
constexpr std::size_t fadeTail = 71;

TEST(SquareWave, AToneWithALengthEndsOnItsOwnAfterItsPeriods) {
    SpeakerTimeline timeline;
    ASSERT_TRUE(timeline.push({3, tickDivisor, 10}));
    SquareWaveRenderer renderer(timeline, sampleRate);
    std::vector<std::int16_t> samples(4000);
    renderer.render(samples);
    // From the first sample of period 3 (247.2) to the first of period 13 (1071.0).
    EXPECT_EQ(soundIn(samples), std::make_pair(std::size_t{248}, 1072 + fadeTail));
}

TEST(SquareWave, ALateToneMovesTheDelayAndSoundsWholeAfterTheFadeOutBeforeIt) {
    struct Row {
        std::size_t seenAt;    // samples rendered when the buzz is first seen
        std::size_t startsAt;  // where it then starts
        std::int64_t delayAfter;
    };
    // The tick ends at sample 1072 and fades out until 1143, its first silent sample.
    const Row rows[] = {{3000, 3000, 3000 - 1072}, {1100, 1144, 1144 - 1072}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seenAt);
        SpeakerTimeline timeline;
        ASSERT_TRUE(timeline.push({3, tickDivisor, 10}));
        SquareWaveRenderer renderer(timeline, sampleRate);
        std::vector<std::int16_t> samples(row.seenAt + 2000);
        renderer.render(std::span(samples).first(row.seenAt));
        // The buzz that follows the tick at period 13, seen after its start.
        ASSERT_TRUE(timeline.push({13, buzzDivisor, 3}));
        renderer.render(std::span(samples).subspan(row.seenAt));
        EXPECT_EQ(renderer.delay(), row.delayAfter);
        // Silence from the tick's fade-out on, then the buzz: 3 periods from its first sample
        // (period 13 at 1071.0 to period 16 at 1318.2: 247 samples).
        EXPECT_TRUE(std::all_of(samples.begin() + 1072 + fadeTail, samples.begin() + row.startsAt,
                                [](std::int16_t sample) { return sample == 0; }));
        const std::vector<std::int16_t> after(samples.begin() + row.startsAt, samples.end());
        EXPECT_EQ(soundIn(after), std::make_pair(std::size_t{0}, 247 + fadeTail));
    }
}

TEST(SquareWave, PlayedLiveSoundOutOfSilenceStartsTheLeadAfterItIsFirstSeen) {
    SpeakerTimeline timeline;
    SquareWaveRenderer renderer(timeline, sampleRate);
    renderer.playLive({.floor = 500, .cap = 12000});
    std::vector<std::int16_t> samples(6000);
    renderer.render(std::span(samples).first(1000));
    // Period 100 would begin at sample 8239; seen at sample 1000, it starts at 1500, and the
    // tick's 10 periods (8238.9 to 9062.8) last 824 samples.
    ASSERT_TRUE(timeline.push({100, tickDivisor, 10}));
    renderer.render(std::span(samples).subspan(1000));
    EXPECT_EQ(soundIn(samples), std::make_pair(std::size_t{1500}, 1500 + 824 + fadeTail));
}

// The breaks a renderer logged, as (kind, sample) pairs.
std::vector<std::pair<SquareWaveRenderer::BreakKind, std::int64_t>> breaksOf(
    const SquareWaveRenderer& renderer) {
    std::vector<std::pair<SquareWaveRenderer::BreakKind, std::int64_t>> breaks;
    for (std::int64_t i = 0; i < renderer.breakCount(); ++i) {
        breaks.emplace_back(renderer.breakAt(i).kind, renderer.breakAt(i).sample);
    }
    return breaks;
}

using Kind = SquareWaveRenderer::BreakKind;

TEST(SquareWave, PlayedLiveALateToneRaisesTheLatencyToTwiceItsLatenessAndTheFloorWithinTheCap) {
    struct Row {
        std::int64_t cap;
        std::size_t startsAt;  // where the late buzz then starts
        std::int64_t latencyAfter;
    };
    // The tick starts at 1500, the floor of 500 after it is seen at 1000, and ends at 2324;
    // the buzz that follows it is first seen at 3000, 676 samples late: its lateness is the
    // latency it needed, 500 + 676 = 1176 samples. Twice that and the floor make 2852, so it
    // starts 2852 - 1176 = 1676 after it is seen; a cap of 2000 leaves it 824; beyond a cap
    // of 1000 it starts the latency it had, 500, after it is seen.
    const Row rows[] = {{12000, 4676, 2852}, {2000, 3824, 2000}, {1000, 3500, 500}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cap);
        SpeakerTimeline timeline;
        SquareWaveRenderer renderer(timeline, sampleRate);
        renderer.playLive({.floor = 500, .cap = row.cap});
        EXPECT_EQ(renderer.latency(), 500);
        std::vector<std::int16_t> samples(12000);
        renderer.render(std::span(samples).first(1000));
        ASSERT_TRUE(timeline.push({100, tickDivisor, 10}));
        renderer.render(std::span(samples).subspan(1000, 2000));
        ASSERT_TRUE(timeline.push({110, buzzDivisor, 3}));
        ASSERT_TRUE(timeline.push({113, 0}));
        renderer.render(std::span(samples).subspan(3000, 5000));
        EXPECT_EQ(renderer.latency(), row.latencyAfter);
        EXPECT_EQ(soundIn({samples.begin(), samples.begin() + 3000}),
                  std::make_pair(std::size_t{1500}, 2324 + fadeTail));
        const std::vector<std::int16_t> after(samples.begin() + 3000, samples.begin() + 8000);
        EXPECT_EQ(soundIn(after),
                  std::make_pair(row.startsAt - 3000, row.startsAt - 3000 + 247 + fadeTail));
        // With the speaker switched off, the next sound starts the floor after it is seen,
        // and the latency is back at its floor.
        ASSERT_TRUE(timeline.push({1000, tickDivisor, 10}));
        renderer.render(std::span(samples).subspan(8000));
        EXPECT_EQ(renderer.latency(), 500);
        const std::vector<std::int16_t> again(samples.begin() + 8000, samples.end());
        EXPECT_EQ(soundIn(again).first, std::size_t{500});
        EXPECT_EQ(breaksOf(renderer), (std::vector<std::pair<Kind, std::int64_t>>{
                                          {Kind::started, 1500},
                                          {Kind::moved, static_cast<std::int64_t>(row.startsAt)},
                                          {Kind::started, 8500}}));
    }
}

TEST(SquareWave, PlayedLiveWhileHeldNothingBeginsAndReleasedTheSoundGoesOnFromWhereItStood) {
    // The tick from 1500 to 2324 (periods 100 to 110, seen at 1000 with a floor of 500), held
    // at 2000 with the buzz of periods 110 to 113 queued behind it: the tick ends on its own,
    // and the buzz, 247 samples, starts as much after 2324 as the hold lasted, at a break.
    for (const std::size_t releasedAt : {2200, 8000}) {
        SCOPED_TRACE(releasedAt);
        SpeakerTimeline timeline;
        SquareWaveRenderer renderer(timeline, sampleRate);
        renderer.playLive({.floor = 500, .cap = 4000});
        std::vector<std::int16_t> samples(10000);
        renderer.render(std::span(samples).first(1000));
        ASSERT_TRUE(timeline.push({100, tickDivisor, 10}));
        ASSERT_TRUE(timeline.push({110, buzzDivisor, 3}));
        renderer.render(std::span(samples).subspan(1000, 1000));
        renderer.hold(true);
        renderer.render(std::span(samples).subspan(2000, releasedAt - 2000));
        renderer.hold(false);
        renderer.render(std::span(samples).subspan(releasedAt));
        const std::size_t buzzAt = 2324 + releasedAt - 2000;
        EXPECT_EQ(soundIn({samples.begin(), samples.begin() + 2324 + fadeTail + 1}),
                  std::make_pair(std::size_t{1500}, 2324 + fadeTail));
        const std::vector<std::int16_t> after(samples.begin() + 2324 + fadeTail, samples.end());
        EXPECT_EQ(soundIn(after), std::make_pair(buzzAt - 2324 - fadeTail, buzzAt + 247 - 2324));
        EXPECT_EQ(renderer.latency(), 500);
        EXPECT_EQ(breaksOf(renderer),
                  (std::vector<std::pair<Kind, std::int64_t>>{
                      {Kind::started, 1500}, {Kind::held, static_cast<std::int64_t>(buzzAt)}}));
    }
}

TEST(SquareWave, PlayedLiveAPauseShorterThanTheCapSoundsAsTheEngineMadeIt) {
    struct Row {
        std::int64_t resumeAt;  // the period of the tick after the speaker is switched off
        std::vector<std::pair<Kind, std::int64_t>> breaks;
    };
    // The tick from 1500 to 2324 (periods 100 to 110), the speaker off from period 110. A
    // tick at period 150, after a pause of 3296 samples (periods 110 and 150 begin at samples
    // 9063 and 12359 of the engine's count), less than the cap of 4000, keeps the delay: it
    // starts at 1500 + 12359 - 8239 = 5620. At period 200, after 7414 samples, it starts
    // afresh, the floor after it is seen.
    const Row rows[] = {{150, {{Kind::started, 1500}, {Kind::resumed, 5620}}},
                        {200, {{Kind::started, 1500}, {Kind::started, 3500}}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.resumeAt);
        SpeakerTimeline timeline;
        SquareWaveRenderer renderer(timeline, sampleRate);
        renderer.playLive({.floor = 500, .cap = 4000});
        std::vector<std::int16_t> samples(8000);
        renderer.render(std::span(samples).first(1000));
        ASSERT_TRUE(timeline.push({100, tickDivisor, 10}));
        ASSERT_TRUE(timeline.push({110, 0}));
        renderer.render(std::span(samples).subspan(1000, 2000));
        ASSERT_TRUE(timeline.push({row.resumeAt, tickDivisor, 10}));
        renderer.render(std::span(samples).subspan(3000));
        EXPECT_EQ(breaksOf(renderer), row.breaks);
        EXPECT_EQ(renderer.latency(), 500);
        const std::vector<std::int16_t> after(samples.begin() + 3000, samples.end());
        const auto starts = static_cast<std::size_t>(row.breaks.back().second);
        EXPECT_EQ(soundIn(after), std::make_pair(starts - 3000, starts - 3000 + 824 + fadeTail));
    }
}

TEST(SquareWave, ADeviceStallCutsTheAudibleToneSoundingThenAndTheNextStartsWhole) {
    struct Row {
        std::size_t stallAt;
        std::size_t tickUntil;  // one past the tick's last sample heard
        std::size_t buzzAt;
        std::vector<std::pair<Kind, std::int64_t>> breaks;
    };
    // The tick sounds from 1500 to 2324 and the buzz after it to 2571, as in the test above.
    // A stall in the tick ends it at once, without a fade; the buzz keeps its start, unless
    // that would leave less silence than a fade (72 samples) after the cut. A stall before
    // the tick, or in the silence after the buzz, changes nothing; nor does one whose device
    // heard the tone begin before its gap.
    const Row rows[] = {
        {1900, 1900, 2324, {{Kind::started, 1500}, {Kind::cut, 1900}}},
        {2300, 2300, 2372, {{Kind::started, 1500}, {Kind::cut, 2300}, {Kind::moved, 2372}}},
        {1200, 2324, 2324, {{Kind::started, 1500}}},
        {2800, 2324, 2324, {{Kind::started, 1500}}},
        {1550, 2324, 2324, {{Kind::started, 1500}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stallAt);
        SpeakerTimeline timeline;
        SquareWaveRenderer renderer(timeline, sampleRate);
        renderer.playLive({.floor = 500, .cap = 12000});
        std::vector<std::int16_t> samples(4000);
        renderer.render(std::span(samples).first(1000));
        ASSERT_TRUE(timeline.push({100, tickDivisor, 10}));
        ASSERT_TRUE(timeline.push({110, buzzDivisor, 3}));
        ASSERT_TRUE(timeline.push({113, 0}));
        renderer.render(std::span(samples).subspan(1000, row.stallAt - 1000));
        renderer.deviceStalled(row.stallAt - 100);
        renderer.render(std::span(samples).subspan(row.stallAt));
        const bool buzzJoinsTheTick = row.buzzAt == row.tickUntil;
        if (buzzJoinsTheTick) {
            EXPECT_EQ(soundIn(samples), std::make_pair(std::size_t{1500}, 2571 + fadeTail));
        } else {
            EXPECT_EQ(soundIn({samples.begin(), samples.begin() + 2300 + 1}),
                      std::make_pair(std::size_t{1500}, row.tickUntil));
            EXPECT_TRUE(std::all_of(samples.begin() + row.tickUntil, samples.begin() + row.buzzAt,
                                    [](std::int16_t sample) { return sample == 0; }));
            const std::vector<std::int16_t> after(samples.begin() + row.buzzAt, samples.end());
            EXPECT_EQ(soundIn(after), std::make_pair(std::size_t{0}, 247 + fadeTail));
        }
        EXPECT_EQ(breaksOf(renderer), row.breaks);
    }
}

TEST(SquareWave, ASustainedTickRepeatsExactlyOnceItsPhaseComesRound) {
    // The tick advances 1193180 / (298 x 48000) of a cycle per sample; in lowest terms the
    // denominator is the number of samples after which the phase is exactly where it started.
    const std::int64_t cycleUnits = 298 * sampleRate;
    const std::int64_t repeat = cycleUnits / std::gcd(std::int64_t{1193180}, cycleUnits);
    ASSERT_EQ(repeat, 715200);
    SpeakerTimeline timeline;
    ASSERT_TRUE(timeline.push({0, tickDivisor}));
    SquareWaveRenderer renderer(timeline, sampleRate);
    std::vector<std::int16_t> first(repeat);
    std::vector<std::int16_t> second(repeat);
    renderer.render(first);
    renderer.render(second);
    const std::size_t fade = 2 * static_cast<std::size_t>(renderer.fadeSamples());
    EXPECT_TRUE(std::equal(first.begin() + fade, first.end(), second.begin() + fade));
}

TEST(SpeakerTimeline, AFullRingRefusesEventsAndKeepsThoseItHolds) {
    SpeakerTimeline timeline(4);
    std::int64_t pushed = 0;
    std::int64_t popped = 0;
    // Fill, drain partly, fill again, so that the ring wraps round its storage.
    for (int round = 0; round < 3; ++round) {
        while (timeline.push({pushed, static_cast<std::uint16_t>(100 + pushed)})) ++pushed;
        EXPECT_EQ(pushed - popped, 4) << "round " << round;
        EXPECT_FALSE(timeline.push({-1, 1}));
        for (int i = 0; i < 3; ++i) {
            const SpeakerChange expected{popped, static_cast<std::uint16_t>(100 + popped)};
            ASSERT_EQ(timeline.peek(), std::optional<SpeakerChange>(expected));
            timeline.pop();
            ++popped;
        }
    }
    while (const std::optional<SpeakerChange> event = timeline.peek()) {
        EXPECT_EQ(*event, (SpeakerChange{popped, static_cast<std::uint16_t>(100 + popped)}));
        timeline.pop();
        ++popped;
    }
    EXPECT_EQ(popped, pushed);
    EXPECT_EQ(pushed, 10);
}

TEST(SpeakerTimeline, CarriesEveryEventInOrderBetweenTwoThreads) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    GTEST_SKIP() << "the browser build has one thread, and so never shares the ring";
#endif
    constexpr std::int64_t total = 200000;
    SpeakerTimeline timeline(64);
    std::thread producer([&timeline] {
        for (std::int64_t period = 0; period < total; ++period) {
            while (!timeline.push({period, static_cast<std::uint16_t>(period)})) {
                std::this_thread::yield();
            }
        }
    });
    std::int64_t next = 0;
    bool inOrder = true;
    while (next < total) {
        if (const std::optional<SpeakerChange> event = timeline.peek()) {
            inOrder = inOrder && *event == SpeakerChange{next, static_cast<std::uint16_t>(next)};
            timeline.pop();
            ++next;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_FALSE(timeline.peek().has_value());
}

}  // namespace
}  // namespace crescent
