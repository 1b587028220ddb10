/*
 * Drains SDL's event queue and passes what it handles to the window, the key queue, the clock or
 * the audio device. A key press is tried in turn as the full-screen switch, the end of a pause,
 * the start of one and a key for the show; the first that fits takes it.
 */
#include "backends/desktop/event_pump.h"

#include "backends/desktop/sdl_keys.h"

namespace crescent::desktop {

namespace {

void pressKey(const SDL_KeyboardEvent& event, Window& window, shared::TypeAhead& keys,
              shared::RealTimeClock& clock) {
    const SDL_Scancode key = event.keysym.scancode;
    const std::uint16_t modifiers = event.keysym.mod;
    // Tested ahead of the pause, so the window can be switched while the show is held without
    // ending the hold.
    if (isFullscreenToggle(key, modifiers)) {
        // Held down, the combination repeats; only the press itself switches.
        if (event.repeat == 0) window.toggleFullscreen();
        return;
    }
    // A held Pause key repeats, and its repeats must not end the pause it has just begun.
    // Modifiers alone do not end it either, so Alt can go down for Alt+Enter.
    if (clock.isHeld(shared::HoldReason::paused)) {
        // The press that ends the pause goes no further, as on the PC: it is not the show's.
        if (event.repeat == 0 && !isModifierKey(key)) {
            clock.release(shared::HoldReason::paused);
            window.showPaused(false);
        }
        return;
    }
    if (isPauseKey(key, modifiers)) {
        clock.hold(shared::HoldReason::paused);
        window.showPaused(true);
        return;
    }
    if (const std::optional<platform::KeyEntry> entry = pcKeyEntry(key, modifiers))
        keys.type(*entry);
}

}  // namespace

CloseRequest pumpEvents(Window& window, shared::TypeAhead& keys, shared::RealTimeClock& clock,
                        AudioOutput& audio) {
    // A close request does not stop the loop: the events queued behind it are still handled.
    CloseRequest request = CloseRequest::none;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_KEYDOWN:
                pressKey(event.key, window, keys, clock);
                break;
            case SDL_QUIT:
                request = CloseRequest::window;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) request = CloseRequest::window;
                window.redraw();
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                window.texturesLost();
                break;
            case SDL_AUDIODEVICEREMOVED:
                if (event.adevice.iscapture == 0) audio.deviceRemoved(event.adevice.which);
                break;
            default:
                break;
        }
    }
    return request;
}

}  // namespace crescent::desktop
