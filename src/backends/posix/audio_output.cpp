/*
 * Plays the speaker through SDL's default device: the show's thread hands changes to `playback_`,
 * and SDL's callback pulls rendered samples from it on the device's thread. A `device_` of 0
 * stands for silence, in which `change` and `close` do nothing. `open` must build the playback and
 * the stall watch before it starts the device, since `fill` uses both unchecked, and `close` must
 * stop the device before it takes the last events.
 */
#include "backends/posix/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "backends/posix/alsa_messages.h"
#include "backends/posix/library_chatter.h"

namespace crescent::posix {

namespace {

constexpr int requestedRate = 48000;

}  // namespace

void AudioOutput::open(Uint16 blockSamples) {
    if (device_ != 0) return;
    silenceAlsaMessages();
    SDL_AudioSpec obtained{};
    {
        // Ends with this block, so that `reportNoDevice` has standard error back when it prints.
        const LibraryChatterMuted quiet;
        device_ = openDevice(blockSamples, obtained);
    }
    if (device_ == 0) return reportNoDevice();
    playback_.emplace(obtained.freq, obtained.samples);
    stallWatch_.emplace(obtained.freq);
    if (record_ != nullptr) {
        playback_->keepRecord();
        record_->soundOpened(obtained.freq);
    }
    SDL_PauseAudioDevice(device_, 0);
}

SDL_AudioDeviceID AudioOutput::openDevice(Uint16 blockSamples, SDL_AudioSpec& obtained) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec wanted{};
    wanted.freq = requestedRate;
    // Signed 16-bit in the machine's byte order, which `callback` relies on when it casts the
    // stream.
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = blockSamples;
    wanted.callback = &AudioOutput::callback;
    wanted.userdata = this;
    // SDL converts to whatever the device really takes; the buffer size may change.
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
}

void AudioOutput::reportNoDevice() {
    std::fprintf(stderr, "crescent: no sound device (%s); the show goes on silently\n",
                 SDL_GetError());
}

void AudioOutput::close() {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);
    // SDL opens a device paused and lets a running callback finish before this returns, so `fill`
    // runs only between `open`'s last line and here.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    // The device's thread has stopped: the rest of the record is the show's side's to take.
    passOnRecord();
    if (record_ != nullptr && playback_->renderer().eventsLost() > 0) {
        record_->lost(playback_->renderer().eventsLost());
    }
}

void AudioOutput::passOnRecord() {
    if (record_ == nullptr || !playback_) return;
    while (const std::optional<SquareWaveRenderer::Event> event = playback_->takeEvent()) {
        record_->sound(*event);
    }
}

void AudioOutput::deviceRemoved(SDL_AudioDeviceID device) {
    if (device == device_) close();
}

void AudioOutput::change(const platform::SpeakerChange& change) {
    // A full ring means the device has stopped taking sound: the change is not heard.
    if (device_ != 0) playback_->change(change);
}

void SDLCALL AudioOutput::callback(void* self, Uint8* stream, int length) {
    // SDL gives the length in bytes: 1024 bytes are 512 mono samples.
    static_cast<AudioOutput*>(self)->fill(
        {reinterpret_cast<std::int16_t*>(stream),
         static_cast<std::size_t>(length) / sizeof(std::int16_t)});
}

void AudioOutput::fill(std::span<std::int16_t> samples) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    // Asked before rendering, so the playback knows of the stall when it fills this very block.
    if (stallWatch_->wentWithout(now, static_cast<std::int64_t>(samples.size()))) {
        playback_->deviceStalled();
    }
    playback_->fill(samples);
}

}  // namespace crescent::posix
