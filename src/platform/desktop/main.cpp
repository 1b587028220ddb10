// crescent: the show on the desktop.
#include "platform/desktop/desktop_platform.h"
#include "program/start_program.h"

int main() {
    crescent::desktop::DesktopPlatform desktop;
    return crescent::startProgram(desktop.platform());
}
