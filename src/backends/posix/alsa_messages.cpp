#include "backends/posix/alsa_messages.h"

#include <dlfcn.h>

#include <cstring>

namespace crescent::posix {

namespace {

// ALSA's error handler type, snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silenceAlsaMessages() {
    // SDL loads ALSA's library by this name when it needs it: the one copy in the process,
    // handler included, is then this one. It stays loaded for the handler's sake.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    void* symbol = dlsym(alsa, "snd_lib_error_set_handler");
    if (symbol == nullptr) return;
    SetAlsaErrorHandler setHandler = nullptr;
    std::memcpy(&setHandler, &symbol, sizeof setHandler);
    setHandler(ignoreAlsaMessage);
}

}  // namespace crescent::posix
