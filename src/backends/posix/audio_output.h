// The speaker: the tone engine's timeline of changes, rendered by the audio device's callback on
// the device's own thread, so a show held up keeps nothing from sounding that it has handed
// over.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "backends/shared/show_record.h"
#include "backends/shared/speaker_playback.h"
#include "backends/shared/stall_watch.h"

namespace crescent::posix {

// A device that never opens or goes away mid-run changes what is heard and nothing else.
class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput() { close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens and starts the default device, asking for blocks of `blockSamples` samples (SDL may
    // choose others); without one the show stays silent, and one line on standard error says
    // so and why.
    void open(Uint16 blockSamples = interactiveBlock);
    // About 11 ms a block: the sound follows what is seen and typed closely.
    static constexpr Uint16 interactiveBlock = 512;
    // About 170 ms a block, for a show nobody plays along with (a screen saver): a device
    // that is woken a sixteenth as often, for a sound 0.4 s behind the picture.
    static constexpr Uint16 unattendedBlock = 8192;
    // Stops the sound at once and lets the device go; nothing happens when none is open.
    void close();
    // The device SDL calls `device` has been unplugged or lost.
    void deviceRemoved(SDL_AudioDeviceID device);

    // The speaker's next change.
    void change(const platform::SpeakerChange& change);

    // From the next `open` on, what the sound does (SquareWaveRenderer::Event) goes to
    // `record`: whatever has happened each time `passOnRecord` is called, and the rest as the
    // device closes.
    void recordTo(shared::ShowRecord* record) { record_ = record; }
    void passOnRecord();

private:
    // Starts SDL's audio and opens the default device for blocks of `blockSamples`; 0 when
    // there is none.
    SDL_AudioDeviceID openDevice(Uint16 blockSamples, SDL_AudioSpec& obtained);
    static void reportNoDevice();
    static void SDLCALL callback(void* self, Uint8* stream, int length);
    void fill(std::span<std::int16_t> samples);

    // Made when the device opens, at the rate it runs at.
    std::optional<shared::SpeakerPlayback> playback_;
    // Whether the device's own thread was held up between two blocks.
    std::optional<shared::StallWatch> stallWatch_;
    SDL_AudioDeviceID device_ = 0;
    shared::ShowRecord* record_ = nullptr;
};

}  // namespace crescent::posix
