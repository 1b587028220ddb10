/*
 * Looks for a seat among the compositor's globals over a brief connection of its own, closed
 * before the answer is returned.
 */
#include "backends/desktop/wayland_display.h"

#include <wayland-client.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace crescent::desktop {

namespace {

extern "C" void ignoreWaylandMessage(const char*, va_list) {}

// Called during the round trip; the flag arrives as the listener's data, so it must live until
// then.
extern "C" void noteGlobal(void* seatSeen, wl_registry*, uint32_t, const char* interface,
                           uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(seatSeen) = true;
}

// No global is remembered, so a removal undoes nothing, but the listener needs a function to call.
extern "C" void forgetGlobal(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{noteGlobal, forgetGlobal};

}  // namespace

void silenceWaylandMessages() {
    wl_log_set_handler_client(ignoreWaylandMessage);
}

bool waylandLacksSeat(std::string& name) {
    const char* named = std::getenv("WAYLAND_DISPLAY");
    // Set before connecting, so the caller has a name whatever the result.
    name = named != nullptr && *named != '\0' ? named : "wayland-0";
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool seatSeen = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &seatSeen);
    // One round trip brings every global the compositor offers.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    // Without an answer, an unseen seat proves nothing.
    return answered && !seatSeen;
}

}  // namespace crescent::desktop
