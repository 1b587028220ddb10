// The record a real-time run keeps when CRESCENT_RECORD names a file (shared::ShowRecord), read
// back; the sound rendered again from it with the same square-wave renderer; and the checks a
// sound test makes with both: that the device played exactly what the renderer made, and that
// what the renderer made is the chirps' tones with their fixed lengths, broken only where the
// record says why.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/shared/speaker_playback.h"
#include "backends/shared/square_wave.h"
#include "platform/time_units.h"

namespace crescent::testing {

struct RecordedTone {
    std::int64_t sample = 0;  // where the sound began it
    platform::SpeakerChange change;
    std::int64_t latency = 0;
};

struct RecordedBreak {
    std::string kind;  // started, moved, cut, resumed, eased or held
    std::int64_t sample = 0;
    std::int64_t lateness = 0;
    std::int64_t latency = 0;
};

struct Record {
    int rate = 0;
    std::optional<std::int64_t> shownSteady;  // ns of the monotonic clock
    std::optional<std::int64_t> shownShowTime;
    // The arrears the show let go: at which show time (ns), and how much (ns).
    std::vector<std::pair<std::int64_t, std::int64_t>> forgiven;
    std::vector<RecordedTone> tones;
    std::vector<RecordedBreak> breaks;
    std::int64_t lost = 0;
    // What the sound did, in order: each line's kind (tone or break) and its index there.
    struct Step {
        bool isBreak;
        std::size_t index;
    };
    std::vector<Step> steps;

    // The arrears let go before show time `time` (ns), in all.
    std::int64_t forgivenBefore(std::int64_t time) const {
        std::int64_t total = 0;
        for (const auto& [at, nanoseconds] : forgiven) {
            if (at < time) total += nanoseconds;
        }
        return total;
    }

    const RecordedBreak* breakAt(std::int64_t sample, const std::string& kind = "") const {
        for (const RecordedBreak& entry : breaks) {
            if (entry.sample == sample && (kind.empty() || entry.kind == kind)) return &entry;
        }
        return nullptr;
    }
};

// Reads the record in `text` (the file's content); a line it cannot read fails the test.
inline Record parseRecord(const std::string& text) {
    Record record;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "rate") {
            fields >> record.rate;
        } else if (kind == "shown") {
            std::int64_t steady = 0;
            std::int64_t show = 0;
            fields >> steady >> show;
            record.shownSteady = steady;
            record.shownShowTime = show;
        } else if (kind == "forgave") {
            std::int64_t at = 0;
            std::int64_t nanoseconds = 0;
            fields >> at >> nanoseconds;
            record.forgiven.emplace_back(at, nanoseconds);
        } else if (kind == "tone") {
            RecordedTone tone;
            unsigned divisor = 0;
            unsigned periods = 0;
            fields >> tone.sample >> tone.change.period >> divisor >> periods >> tone.latency;
            tone.change.divisor = static_cast<std::uint16_t>(divisor);
            tone.change.periods = static_cast<std::uint16_t>(periods);
            record.steps.push_back({false, record.tones.size()});
            record.tones.push_back(tone);
        } else if (kind == "break") {
            RecordedBreak entry;
            fields >> entry.kind >> entry.sample >> entry.lateness >> entry.latency;
            record.steps.push_back({true, record.breaks.size()});
            record.breaks.push_back(entry);
        } else if (kind == "lost") {
            fields >> record.lost;
        } else {
            ADD_FAILURE() << "a line of the record not understood: " << line;
            continue;
        }
        if (fields.fail()) ADD_FAILURE() << "a line of the record not understood: " << line;
    }
    return record;
}

inline Record readRecord(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return parseRecord(text.str());
}

// A stretch of sound between stretches of exact digital silence.
struct SoundStretch {
    std::size_t first = 0;  // the first sample that is not zero
    std::size_t end = 0;    // one past the last sample that is not zero
};

// The stretches of sound in `samples` between at least `shortestSilence` samples of exact
// silence (24, half a millisecond at 48 kHz, by default).
inline std::vector<SoundStretch> stretchesOf(const std::vector<std::int16_t>& samples,
                                             std::size_t shortestSilence = 24) {
    std::vector<SoundStretch> stretches;
    std::size_t zeros = shortestSilence;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) {
            ++zeros;
            continue;
        }
        if (zeros >= shortestSilence) stretches.push_back({i, i});
        stretches.back().end = i + 1;
        zeros = 0;
    }
    return stretches;
}

// The first `count` samples of the sound, rendered again from the record by the same
// renderer: each change begun exactly where the record says, each cut where it says.
inline std::vector<std::int16_t> replay(const Record& record, std::size_t count) {
    SpeakerTimeline timeline;
    SquareWaveRenderer renderer(timeline, record.rate);
    std::vector<std::int16_t> samples(count);
    std::size_t at = 0;
    const auto renderTo = [&](std::int64_t sample) {
        const auto until = static_cast<std::size_t>(std::clamp<std::int64_t>(
            sample, static_cast<std::int64_t>(at), static_cast<std::int64_t>(count)));
        renderer.render(std::span(samples.data() + at, until - at));
        at = until;
    };
    bool afterCut = false;
    for (const Record::Step& step : record.steps) {
        if (step.isBreak) {
            const RecordedBreak& entry = record.breaks[step.index];
            if (entry.kind != "cut") continue;
            renderTo(entry.sample);
            renderer.deviceStalled(entry.sample);
            afterCut = true;
            continue;
        }
        const RecordedTone& tone = record.tones[step.index];
        // After a cut the renderer lets a tone that would follow within a fade wait for it;
        // handed over a fade ahead, the tone keeps the start the record gives it.
        renderTo(afterCut ? tone.sample - SquareWaveRenderer::fadeSamplesAt(record.rate)
                          : tone.sample);
        afterCut = false;
        renderer.setDelay(tone.sample -
                          platform::firstSampleOfPeriod(tone.change.period, record.rate));
        timeline.push(tone.change);
    }
    renderTo(static_cast<std::int64_t>(count));
    return samples;
}

// Where `played` (what a device wrote) first differs from `rendered` (what the renderer made),
// once `played` is lined up on `rendered` by its offset: the silence a device writes of its
// own before it starts taking sound, or, below zero, the silence the renderer made before the
// recording of what was played began. Nothing when they agree wherever both have samples; -1
// when either holds no sound at all.
struct Comparison {
    std::int64_t offset = 0;
    std::optional<std::int64_t> difference;  // the sample of `rendered` where it differs
};

inline Comparison compareWithRendered(const std::vector<std::int16_t>& played,
                                      const std::vector<std::int16_t>& rendered) {
    const auto firstSound = [](const std::vector<std::int16_t>& samples) {
        return std::find_if(samples.begin(), samples.end(),
                            [](std::int16_t sample) { return sample != 0; }) -
               samples.begin();
    };
    Comparison comparison;
    const std::int64_t playedSound = firstSound(played);
    const std::int64_t renderedSound = firstSound(rendered);
    comparison.offset = playedSound - renderedSound;
    if (playedSound == static_cast<std::int64_t>(played.size()) ||
        renderedSound == static_cast<std::int64_t>(rendered.size())) {
        comparison.difference = -1;
        return comparison;
    }
    const auto length =
        std::min<std::int64_t>(static_cast<std::int64_t>(played.size()) - comparison.offset,
                               static_cast<std::int64_t>(rendered.size()));
    for (std::int64_t i = std::max<std::int64_t>(0, -comparison.offset); i < length; ++i) {
        if (played[static_cast<std::size_t>(comparison.offset + i)] !=
            rendered[static_cast<std::size_t>(i)]) {
            comparison.difference = i;
            break;
        }
    }
    return comparison;
}

// Where a tone of the chirps lies among them, by its number `step` counted from their first
// tone (the speaker switched off is none): ticks of 10 periods and buzzes of 3, twenty of each
// a chirp, a rest of 99 periods after each chirp, 198 more after each pass of two, and after a
// group's two passes a random rest of 33 k periods, k from 5 to 24.
struct ChirpPlace {
    enum class Kind { tone, chirpRest, passRest, groupRest };
    Kind kind = Kind::tone;
    std::size_t chirp = 0;  // for a tone: its chirp, counted from the first
    std::size_t tone = 0;   // and its place in it, 0 to 39
};

inline ChirpPlace chirpPlaceOf(std::size_t step) {
    constexpr std::size_t chirp = 41;            // 40 tones and a rest
    constexpr std::size_t pass = 2 * chirp + 1;  // two chirps and a rest
    constexpr std::size_t group = 2 * pass + 1;  // two passes and a random rest
    const std::size_t inGroup = step % group;
    const std::size_t inPass = inGroup % pass;
    if (inGroup == 2 * pass) return {ChirpPlace::Kind::groupRest};
    if (inPass == 2 * chirp) return {ChirpPlace::Kind::passRest};
    if (inPass % chirp == chirp - 1) return {ChirpPlace::Kind::chirpRest};
    return {ChirpPlace::Kind::tone, 4 * (step / group) + 2 * (inGroup / pass) + inPass / chirp,
            inPass % chirp};
}

// Whether `change` switches the speaker off: no tone or rest of the chirps.
inline bool switchesOff(const platform::SpeakerChange& change) {
    return change.divisor == 0 && change.periods == 0;
}

// The chirps' tones in the record, from its tone number `from` on, each in its place (see
// ChirpPlace). Returns what breaks that order first, or nothing when every tone keeps it.
inline std::optional<std::string> chirpsOutOfOrder(const Record& record, std::size_t from) {
    std::size_t step = 0;
    for (std::size_t i = from; i < record.tones.size(); ++i) {
        const platform::SpeakerChange& change = record.tones[i].change;
        if (switchesOff(change)) continue;
        const ChirpPlace place = chirpPlaceOf(step++);
        bool kept = false;
        if (change.divisor == 0) {
            kept = false;
        } else if (place.kind == ChirpPlace::Kind::groupRest) {
            kept =
                change.periods % 33 == 0 && change.periods >= 5 * 33 && change.periods <= 24 * 33;
        } else if (place.kind == ChirpPlace::Kind::passRest) {
            kept = change.periods == 198;
        } else if (place.kind == ChirpPlace::Kind::chirpRest) {
            kept = change.periods == 99;
        } else {
            kept = change.periods == (place.tone % 2 == 0 ? 10 : 3);
        }
        if (!kept) {
            return "tone " + std::to_string(i) + " (" + std::to_string(step - 1) +
                   " of the chirps) lasts " + std::to_string(change.periods) + " periods";
        }
    }
    return std::nullopt;
}

// The tones of the chirps the record shows `moved`, each as its place (ChirpPlace), in order.
inline std::vector<ChirpPlace> chirpTonesMoved(const Record& record) {
    std::vector<ChirpPlace> moved;
    std::size_t step = 0;
    for (const RecordedTone& tone : record.tones) {
        if (switchesOff(tone.change)) continue;
        const ChirpPlace place = chirpPlaceOf(step++);
        if (place.kind == ChirpPlace::Kind::tone && record.breakAt(tone.sample, "moved")) {
            moved.push_back(place);
        }
    }
    return moved;
}

// Whether every tone `moved` because it came late had to be, and the latency grew to cover
// it: its lateness is more than the latency in effect before it (the latency after the event
// before), and the latency after it is at least that lateness, unless the lateness reaches
// the cap (SpeakerPlayback::latencyCap at the floor, the latency of the first start), beyond
// which a stall raises nothing. Returns the first move that breaks this, or nothing.
inline std::optional<std::string> movesOutOfRule(const Record& record) {
    std::optional<std::int64_t> cap;
    std::int64_t before = 0;
    for (const Record::Step& step : record.steps) {
        if (!step.isBreak) {
            before = record.tones[step.index].latency;
            continue;
        }
        const RecordedBreak& entry = record.breaks[step.index];
        if (entry.kind == "started" && !cap) {
            cap = shared::SpeakerPlayback::latencyCap(record.rate, entry.latency);
        }
        if (entry.kind == "moved") {
            const std::string where = "the tone moved at sample " + std::to_string(entry.sample) +
                                      ", " + std::to_string(entry.lateness) + " samples late";
            if (!cap) return where + ", before any start";
            if (entry.lateness <= before) {
                return where + ", was covered by the latency of " + std::to_string(before);
            }
            if (entry.lateness < *cap && entry.latency < entry.lateness) {
                return where + ", left the latency at " + std::to_string(entry.latency);
            }
        }
        before = entry.latency;
    }
    return std::nullopt;
}

// The samples a change of `periods` periods from `period` on lasts at `rate`.
inline std::int64_t samplesOf(std::int64_t period, std::int64_t periods, int rate) {
    return platform::firstSampleOfPeriod(period + periods, rate) -
           platform::firstSampleOfPeriod(period, rate);
}

// Whether each tone of the record, from tone `from` on, sounded its whole length and was
// followed by the next exactly at its end, as the engine queued them back to back; but where
// the record names a break at the next tone's start and the break allows it: a tone `moved`
// because it came late, `started` afresh, or `held` back while its producer stood still, only
// starts later; a tone `eased` in, to bring
// the latency down, starts earlier, after no less than half of the rest before it; a tone
// `resumed` follows an engine that ran dry; a tone `cut` at a device's stall stops within its
// length, and the next starts a fade after the cut or later. Returns the first tone that
// breaks these rules, with why, or nothing.
inline std::optional<std::string> tonesOutOfPlace(const Record& record, std::size_t from) {
    const int rate = record.rate;
    for (std::size_t i = from; i + 1 < record.tones.size(); ++i) {
        const RecordedTone& tone = record.tones[i];
        const RecordedTone& next = record.tones[i + 1];
        const std::string where =
            "tone " + std::to_string(i + 1) + " at sample " + std::to_string(next.sample) + ": ";
        const std::int64_t length = samplesOf(tone.change.period, tone.change.periods, rate);
        const std::int64_t distance = next.sample - tone.sample;
        const bool gapless = next.change.period == tone.change.period + tone.change.periods;
        const RecordedBreak* cut = nullptr;
        for (const RecordedBreak& entry : record.breaks) {
            if (entry.kind == "cut" && entry.sample > tone.sample && entry.sample <= next.sample) {
                cut = &entry;
            }
        }
        if (cut != nullptr) {
            if (cut->sample >= tone.sample + length) return where + "cut after its tone's end";
            if (next.sample < cut->sample + SquareWaveRenderer::fadeSamplesAt(rate)) {
                return where + "starts within a fade of the cut";
            }
            continue;
        }
        const RecordedBreak* entry = record.breakAt(next.sample);
        const std::string kind = entry == nullptr ? "" : entry->kind;
        // The speaker switched off has no length to keep: when late, it takes effect at once.
        if (next.change.periods == 0 || kind == "moved" || kind == "started" || kind == "resumed" ||
            kind == "held") {
            if (distance < length) return where + "starts before the tone before it ends";
        } else if (kind == "eased") {
            const bool rest =
                tone.change.divisor != 0 &&
                platform::timerClockHz > SquareWaveRenderer::audibleLimitHz * tone.change.divisor;
            if (!rest) return where + "eased in after a tone that sounds";
            if (distance >= length || 2 * distance < length) {
                return where + "eased in by " + std::to_string(length - distance) +
                       " samples of a rest of " + std::to_string(length);
            }
        } else if (distance != length) {
            return where + "starts " + std::to_string(distance - length) +
                   " samples from the end of the tone before, with no break recorded";
        }
        if (!gapless && kind != "resumed" && kind != "started") {
            return where + "the engine left a gap of periods with no break recorded";
        }
    }
    return std::nullopt;
}

}  // namespace crescent::testing
