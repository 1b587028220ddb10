// crescent in a browser: the web platform plus startProgram, and the entry points the page's
// script calls between the show's steps.
#include <emscripten.h>

#include "platform/web/page_bridge.h"
#include "platform/web/web_platform.h"
#include "program/start_program.h"

namespace {

crescent::platform::WebPlatform page;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int crescent_key_down(const char* code, int modifierBits) {
    return page.pageKeyDown(code, modifierBits) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* crescent_frame() {
    return page.pageFrame();
}

EMSCRIPTEN_KEEPALIVE void crescent_sound_started(int sampleRate, int blockFrames) {
    page.pageSoundStarted(sampleRate, blockFrames);
}

EMSCRIPTEN_KEEPALIVE void crescent_sound_stopped() {
    page.pageSoundStopped();
}

EMSCRIPTEN_KEEPALIVE const float* crescent_sound(int frames) {
    return page.pageSound(frames);
}

}  // extern "C"

int main() {
    const int status = crescent::startProgram(page.platform());
    crescent_page_ended(status);
    return status;
}
