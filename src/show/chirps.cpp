#include "devices/random_sequence.h"
#include "devices/rounding.h"
#include "devices/tone_engine.h"
#include "show/check_keys.h"
#include "show/checkpoint.h"
#include "show/scenes.h"

namespace crescent {

static_assert(isShowFile(__FILE__));

namespace {

constexpr std::int16_t tickHz = 4000;
constexpr std::int16_t buzzHz = 40;
constexpr std::int16_t rest = 0;
constexpr float tickTicks = 0.3f;
constexpr float buzzTicks = 0.07f;

// Two chirps of twenty tick-and-buzz alternations, each followed by a short rest, then a
// longer one: 916 engine periods.
void playPass(ToneEngine& tones) {
    for (int chirp = 1; chirp <= 2; ++chirp) {
        for (int i = 1; i <= 20; ++i) {
            playTone(tones, tickHz, tickTicks);
            playTone(tones, buzzHz, buzzTicks);
        }
        playTone(tones, rest, 3.0f);
    }
    playTone(tones, rest, 6.0f);
}

}  // namespace

void cricketChirps(Machine& machine) {
    for (int group = 1; group <= 20; ++group) {
        for (int pass = 1; pass <= 2; ++pass) {
            // The poll comes while the last rests queued are still playing; a key restarts
            // the show and leaves them to play out in silence.
            if (checkKeys(machine) == KeyCheck::skip) {
                reachCheckpoint(machine, Checkpoint::chirps);
                return;
            }
            playPass(machine.tones);
        }
        const double ticks =
            floorOf(static_cast<double>(nextRandom(machine.random)) * 20.0f + 5.0f);
        playTone(machine.tones, rest, static_cast<float>(ticks));
    }
    reachCheckpoint(machine, Checkpoint::chirps);
}

}  // namespace crescent
