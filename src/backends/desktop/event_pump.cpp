/*
 * Drains SDL's queue in one call and hands each event on by its type. A close request is only
 * noted, so the events queued behind it are still handled before the caller learns of it.
 */
#include "backends/desktop/event_pump.h"

#include "backends/desktop/sdl_keys.h"

namespace crescent::desktop {

CloseRequest pumpEvents(Presenter& presenter, shared::HostEvents& events,
                        posix::AudioOutput& audio) {
    CloseRequest request = CloseRequest::none;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_KEYDOWN:
                // Tested before the key lookup, so that the toggle never reaches the show as a key
                // press.
                if (isFullscreenToggle(event.key.keysym.scancode, event.key.keysym.mod)) {
                    if (presenter.windowEvent(event)) events.pictureLost();
                } else if (const std::optional<shared::KeyPress> press = keyPressOf(event.key)) {
                    events.keyPressed(*press);
                }
                break;
            case SDL_QUIT:
                request = CloseRequest::window;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) request = CloseRequest::window;
                // A close event goes to the presenter as well.
                if (presenter.windowEvent(event)) events.pictureLost();
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                if (presenter.windowEvent(event)) events.pictureLost();
                break;
            case SDL_AUDIODEVICEREMOVED:
                // Only playback devices matter here; for a removed device SDL gives the id it was
                // opened under, not an index.
                if (event.adevice.iscapture == 0) audio.deviceRemoved(event.adevice.which);
                break;
            default:
                break;
        }
    }
    return request;
}

}  // namespace crescent::desktop
