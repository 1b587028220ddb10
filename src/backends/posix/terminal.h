// The terminal the program was started from: the text mode, and the keyboard of a failure
// prompt given there.
#pragma once

#include <functional>

namespace crescent::posix {

// While the program runs, a terminal on standard input neither echoes what is typed nor acts
// on its interrupt, suspend, quit and stop keys: the break key does not stop the show, and a key
// pressed into the terminal is one byte waiting, not a line being edited. Everything is put
// back when the program ends (also when a library ends the process with exit()), and what was
// typed meanwhile is thrown away so it cannot spill into the shell. A program in the background
// (`crescent &`) leaves the terminal's settings alone: they belong to the shell in front.
class Terminal {
public:
    Terminal();
    ~Terminal() { restore(); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool inputIsTerminal() const { return inputIsTerminal_; }
    bool outputIsTerminal() const { return outputIsTerminal_; }

    // The failure prompt's key: drops what was typed before, then waits for one more byte,
    // calling `keepWaiting` between short waits; gives up when it returns false, and at once in
    // the background, where the keys typed into the terminal are the shell's.
    void awaitKey(const std::function<bool()>& keepWaiting);

    // Drops unread input and gives the terminal back its settings from start-up; later calls
    // do nothing. Only async-signal-safe calls, so a crash's signal handler may make it too.
    static void restore();
    // From now on `restore` first writes `sequence` (which must outlive the process, or
    // the next call) to standard output, to give back a screen the program drew on; nullptr
    // writes nothing.
    static void restoreScreenWith(const char* sequence);

private:
    const bool inputIsTerminal_;
    const bool outputIsTerminal_;
};

}  // namespace crescent::posix
