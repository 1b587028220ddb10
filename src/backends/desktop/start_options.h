// How the program is asked to start: in a window or in full screen, in a screen saver's
// window, or in the terminal it runs in; with sound or without an audio device at all.
#pragma once

namespace crescent::desktop {

// `saver`: in a window the program did not make (see SaverWindow), with no keys, no terminal
// and no text output of its own. `terminal`: in the terminal's character cells, no window at
// all (see terminal::TerminalPlatform).
enum class WindowStart { windowed, fullscreen, saver, terminal };
enum class SoundStart { audioDevice, mute };

struct StartOptions {
    WindowStart window = WindowStart::windowed;
    SoundStart sound = SoundStart::audioDevice;
    // With `WindowStart::saver`: the window to draw into, 0 for the saver's own or the root.
    unsigned long saverWindow = 0;
    friend bool operator==(const StartOptions&, const StartOptions&) = default;
};

}  // namespace crescent::desktop
