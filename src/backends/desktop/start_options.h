// How the desktop program is asked to start: in a window or in full screen, with sound or
// without an audio device at all.
#pragma once

namespace crescent::desktop {

enum class WindowStart { windowed, fullscreen };
enum class SoundStart { audioDevice, mute };

struct StartOptions {
    WindowStart window = WindowStart::windowed;
    SoundStart sound = SoundStart::audioDevice;
    friend bool operator==(const StartOptions&, const StartOptions&) = default;
};

}  // namespace crescent::desktop
