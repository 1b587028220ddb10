// crescent: the show on the desktop.
#include "platform/desktop/desktop_platform.h"
#include "program/start_program.h"

int main() {
    crescent::platform::DesktopPlatform desktop;
    return crescent::startProgram(desktop.platform());
}
