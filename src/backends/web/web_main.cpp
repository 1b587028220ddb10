// crescent in a browser: the web platform plus startProgram, and the entry points the page's
// script calls between the show's steps.
#include <emscripten.h>

#include <array>
#include <cstring>
#include <string_view>

#include "backends/web/page_bridge.h"
#include "backends/web/web_platform.h"
#include "program/start_program.h"

namespace {

crescent::web::WebPlatform page;

// Where the page writes a key event's code, NUL-terminated, before calling crescent_key_down.
// Every code a PC keyboard has is far shorter; a longer one is simply no key of ours.
std::array<char, 32> keyCode{};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* crescent_key_code() {
    return keyCode.data();
}

EMSCRIPTEN_KEEPALIVE int crescent_key_down(int modifierBits) {
    const std::string_view code(keyCode.data(), strnlen(keyCode.data(), keyCode.size()));
    return page.pageKeyDown(code, modifierBits) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* crescent_frame() {
    return page.pageFrame();
}

EMSCRIPTEN_KEEPALIVE void crescent_picture_shown() {
    page.pagePictureShown();
}

EMSCRIPTEN_KEEPALIVE void crescent_keep_record() {
    page.pageKeepRecord();
}

EMSCRIPTEN_KEEPALIVE void crescent_sound_started() {
    page.pageSoundStarted();
}

EMSCRIPTEN_KEEPALIVE void crescent_sound_stopped() {
    page.pageSoundStopped();
}

EMSCRIPTEN_KEEPALIVE void crescent_visible(int visible) {
    page.pageVisible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void crescent_pause(int paused) {
    page.pagePaused(paused != 0);
}

EMSCRIPTEN_KEEPALIVE void crescent_end() {
    page.pageEnd();
}

}  // extern "C"

int main() {
    const int status = crescent::startProgram(page.platform());
    crescent_page_ended(status);
    return status;
}
