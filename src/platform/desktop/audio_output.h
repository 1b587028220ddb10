// The speaker: the tone engine's timeline of changes, rendered by the audio device's callback.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>

#include "devices/speaker_timeline.h"
#include "devices/square_wave.h"
#include "platform/desktop/wall_clock.h"

namespace crescent::platform {

// The sound is a fixed latency behind the wall clock on which the engine counts its periods:
// sample k of the device's stream is the speaker at wall time (k / rate - latency), counted
// from the first callback. The engine never waits for the device, so a device that stalls,
// never opens or goes away mid-run changes what is heard and nothing else.
class AudioOutput {
public:
    explicit AudioOutput(const WallClock& clock) : clock_(clock) {}
    ~AudioOutput() { close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens and starts the default device; without one the show stays silent.
    void open();
    // Stops the sound at once and lets the device go; nothing happens when none is open.
    void close();
    // The device SDL calls `device` has been unplugged or lost.
    void deviceRemoved(SDL_AudioDeviceID device);

    // From the start of engine period `period`, divisor `divisor` (0: silence).
    void change(std::int64_t period, std::uint16_t divisor);

private:
    static void SDLCALL callback(void* self, Uint8* stream, int length);
    void fill(std::span<std::int16_t> samples);

    const WallClock& clock_;
    SpeakerTimeline timeline_;
    std::optional<SquareWaveRenderer> renderer_;
    SDL_AudioDeviceID device_ = 0;
    std::int64_t sampleRate_ = 0;
    std::int64_t latency_ = 0;  // samples
    std::int64_t guard_ = 0;    // samples
    // Written and read only on the device's thread.
    bool anchored_ = false;
    std::int64_t delay_ = 0;
};

}  // namespace crescent::platform
