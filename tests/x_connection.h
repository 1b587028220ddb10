// A test's own connection to an X server, for the tests that act on windows themselves: it
// closes with its owner. Included after everything else, as Xlib's macros (None, Bool...) would
// reach the headers included after it.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace crescent::testing {

class XConnection {
public:
    explicit XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~XConnection() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

protected:
    Display* const display_;
};

}  // namespace crescent::testing
