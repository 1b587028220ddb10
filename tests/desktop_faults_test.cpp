// Faults the desktop program meets in the world: a flood of keys, standard output whose reader
// goes away, standard input that ends while a poll waits for it, an audio device that is
// missing or lost mid-run, and the stop signals in the middle of a tone and of the failure's
// key prompt. Each is tried on the real program, or where it cannot be brought about from
// outside, on the desktop's own parts in this process. Every time the show goes on, or the
// program ends with status 0, and the terminal is as it was before (`stty -g` says so).
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/desktop_platform.h"
#include "backends/desktop/event_pump.h"
#include "backends/desktop/sdl_keys.h"
#include "backends/desktop/window.h"
#include "backends/headless/headless_platform.h"
#include "backends/posix/audio_output.h"
#include "backends/posix/wall_clock.h"
#include "backends/shared/type_ahead.h"
#include "desktop_child.h"
#include "devices/tone_engine.h"
#include "failure/run_failure.h"
#include "program/exit_policy.h"
#include "program/start_program.h"
#include "scripted_host.h"
#include "show/machine.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;
using platform::KeyEntry;

constexpr std::string_view keyPrompt = "Hit any key to return to system";

// Enough to reach the chirps through the opening, the fan, the pictures and the night sky.
constexpr Seconds chirpsTime = 240s;

// Terminal settings as `stty -g` prints them: the four mode words, then every control
// character, in hexadecimal, joined by colons.
std::string sttyFormat(const termios& settings) {
    char field[80];
    std::snprintf(
        field, sizeof field, "%lx:%lx:%lx:%lx", static_cast<unsigned long>(settings.c_iflag),
        static_cast<unsigned long>(settings.c_oflag), static_cast<unsigned long>(settings.c_cflag),
        static_cast<unsigned long>(settings.c_lflag));
    std::string text = field;
    for (const cc_t c : settings.c_cc) {
        std::snprintf(field, sizeof field, ":%lx", static_cast<unsigned long>(c));
        text += field;
    }
    return text;
}

// What `stty -g` prints, run on the program's pseudo-terminal.
std::string sttyOf(const CrescentChild& child) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(child.terminal(), STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        closefrom(STDERR_FILENO + 1);
        execlp("stty", "stty", "-g", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    waitpid(pid, nullptr, 0);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The terminal has its settings from before the program started.
void expectTerminalRestored(const CrescentChild& child) {
    EXPECT_EQ(sttyOf(child), sttyFormat(child.settingsBefore()));
}

// ---- A flood of keys ----------------------------------------------------------------------

// The window system's key events are taken at every pump of its queue, every few milliseconds:
// ten thousand presses in a second arrive as 250 bursts of 40.
constexpr int floodKeys = 10'000;
constexpr int keysPerPump = 40;

// The letters a to z in turn, so that the keys kept can be told apart.
SDL_Scancode floodKey(int i) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + i % 26);
}

// Key presses put into SDL's event queue and pumped into a type-ahead queue, as the desktop
// pumps them while the show runs.
class KeyFlood {
public:
    KeyFlood() { SDL_Init(SDL_INIT_EVENTS); }
    ~KeyFlood() { SDL_Quit(); }
    KeyFlood(const KeyFlood&) = delete;
    KeyFlood& operator=(const KeyFlood&) = delete;

    // Returns the presses SDL refused to queue (none, when all is well).
    int flood(shared::TypeAhead& keys) {
        TypedInto typed(keys);
        int refused = 0;
        for (int i = 0; i < floodKeys; ++i) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.state = SDL_PRESSED;
            event.key.keysym.scancode = floodKey(i);
            if (SDL_PushEvent(&event) != 1) ++refused;
            if ((i + 1) % keysPerPump == 0) desktop::pumpEvents(window_, typed, audio_);
        }
        return refused;
    }

    // Events still waiting in SDL's queue.
    static int waiting() {
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

private:
    // The pumped presses typed as the PC types them.
    class TypedInto final : public shared::HostEvents {
    public:
        explicit TypedInto(shared::TypeAhead& keys) : keys_(keys) {}
        void keyPressed(const shared::KeyPress& press) override {
            if (const auto entry = shared::pcKeyEntry(press.position, press.modifiers))
                keys_.type(*entry);
        }
        void report(const platform::Reports& /*reports*/) override {}
        void visible(bool /*visible*/) override {}
        void pictureLost() override {}

    private:
        shared::TypeAhead& keys_;
    };

    posix::WallClock clock_;
    desktop::Window window_{clock_};
    posix::AudioOutput audio_;
};

TEST(KeyFlood, FifteenKeysAreKeptInOrderAndTheRestDropped) {
    KeyFlood flood;
    shared::TypeAhead keys;
    EXPECT_EQ(flood.flood(keys), 0);
    EXPECT_EQ(KeyFlood::waiting(), 0) << "every event was taken from the window system";
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(keys.take(),
                  shared::pcKeyEntry(shared::letterKey(static_cast<char>('a' + i)), {}));
    EXPECT_EQ(keys.take(), std::nullopt);
}

// The desktop's type-ahead queue as the keyboard of a show on the headless platform.
class TypeAheadKeyboard final : public platform::Keyboard {
public:
    std::optional<KeyEntry> takeKey() override { return keys.take(); }
    bool isExtendedKind() const override { return true; }
    void awaitKeyPress() override { keys.clear(); }
    shared::TypeAhead keys;
};

// The show with a key flood arriving during the wipe, which polls no keys; records how many
// polls each polling scene made from then on.
class FloodedShow final : public ShowObserver {
public:
    FloodedShow() {
        const platform::Platform headless = headless_.platform();
        exitStatus =
            startProgram(platform::Platform{headless.display, keyboard, headless.console,
                                            headless.clock, headless.speaker, headless.reporter},
                         this);
    }

    TypeAheadKeyboard keyboard;
    std::vector<std::int64_t> scenePolls;
    int refused = 0;
    int exitStatus = -1;

private:
    void beforePoll(const Machine&, std::int64_t) override {}

    void reached(const Machine& machine, Checkpoint checkpoint) override {
        using enum Checkpoint;
        const std::int64_t polls = machine.polls;
        const bool polling =
            checkpoint == bars || checkpoint == fan || checkpoint == sky || checkpoint == chirps;
        if (flooded_ && polling) scenePolls.push_back(polls - lastPolls_);
        if (checkpoint == fan && !flooded_) {
            refused = flood_.flood(keyboard.keys);
            flooded_ = true;
        }
        // The pictures' copies are the polls between the wipe and the sky.
        if (polling || checkpoint == wipe) lastPolls_ = polls;
        if (checkpoint == lastCheckpoint && ++repetitions_ == 5) endProgram();
    }

    headless::HeadlessPlatform headless_;
    KeyFlood flood_;
    bool flooded_ = false;
    std::int64_t lastPolls_ = 0;
    int repetitions_ = 0;
};

TEST(KeyFlood, TheShowTakesTheFifteenKeptKeysOneSkipEachAndGoesOn) {
    const auto show = std::make_unique<FloodedShow>();
    EXPECT_EQ(show->refused, 0);
    EXPECT_EQ(show->exitStatus, 0);
    // Each kept key cuts one polling scene short at its first poll: the copies and the chirps
    // of the first repetition, then the bars, the fan, the copies and the chirps of three
    // more, then the fifth repetition's bars. Its fan (29970 polls), copies (3 x 160) and
    // chirps (2 x 20) run in full: the sixteenth key and all after it are gone.
    std::vector<std::int64_t> expected(15, 1);
    expected.insert(expected.end(), {29970, 480, 40});
    EXPECT_EQ(show->scenePolls, expected);
    EXPECT_TRUE(show->keyboard.keys.empty());
}

// ---- Standard output and input --------------------------------------------------------------

TEST(StandardStreams, OutputClosedByItsReaderMidRunLeavesTheShowGoing) {
    CrescentChild child(Input::terminal, Output::pipe);
    ASSERT_TRUE(child.readUntil(waitMessage + bar + bar, openingTime));
    child.closeOutput();
    // The rest of the bars go nowhere: no signal, no error, nobody left to print to.
    EXPECT_FALSE(child.waitForExit(3s)) << "the program ended when its output went away";
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(promptly), 0);
    EXPECT_FALSE(child.killedBySignal());
    EXPECT_EQ(child.errors(), "");
    expectTerminalRestored(child);
}

TEST(StandardStreams, InputEndingWhileAPollWaitsForItEndsTheProgram) {
    CrescentChild child(Input::pipe, Output::pipe);
    ASSERT_TRUE(child.readUntil(waitMessage, openingTime));
    // The first poll takes this byte and skips the bars; the fan's first poll then waits.
    child.send("x");
    EXPECT_FALSE(child.waitForExit(1s)) << "a poll waits for its byte";
    child.closeInput();
    EXPECT_EQ(child.waitForExit(promptly), 0);
    // The end of the input is not Escape: no credit line.
    EXPECT_EQ(child.output(), waitMessage);
    EXPECT_EQ(child.errors(), "");
}

// ---- The audio device -----------------------------------------------------------------------

// A named pipe standing in for the disk audio driver's file: read while the test wants sound
// to flow, then closed, which loses the device as an unplugged one is lost.
class AudioPipe {
public:
    // The reader closes its end once `bytesBeforeLoss` bytes of sound have come.
    explicit AudioPipe(std::size_t bytesBeforeLoss) : lossAt_(bytesBeforeLoss) {
        path_ = ::testing::TempDir() + "crescent_audio_" + std::to_string(getpid()) + ".fifo";
        unlink(path_.c_str());
        mkfifo(path_.c_str(), 0600);
        // Open before the program does, so that its open for writing does not wait.
        reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        thread_ = std::thread([this] { drain(); });
    }
    ~AudioPipe() {
        stop_ = true;
        thread_.join();
        unlink(path_.c_str());
    }
    AudioPipe(const AudioPipe&) = delete;
    AudioPipe& operator=(const AudioPipe&) = delete;

    const std::string& path() const { return path_; }
    Environment environment() const {
        return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", path_}};
    }

    // Waits until the reader has gone, having taken its bytes of sound.
    bool awaitLoss(Seconds timeout) {
        const Clock::time_point end = after(timeout);
        while (!lost_) {
            if (Clock::now() >= end) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // Whether anyone still holds the pipe open for writing: a fresh reader then sees no end
    // of file.
    bool writerRemains() const {
        const int probe = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        char byte = 0;
        const ssize_t got = read(probe, &byte, 1);
        close(probe);
        return got != 0;
    }

private:
    void drain() {
        std::size_t taken = 0;
        char buffer[4096];
        while (!stop_ && taken < lossAt_) {
            pollfd fd{reader_, POLLIN, 0};
            if (poll(&fd, 1, 10) <= 0) continue;
            const ssize_t got = read(reader_, buffer, sizeof buffer);
            if (got > 0) taken += static_cast<std::size_t>(got);
            if (got == 0) std::this_thread::sleep_for(10ms);  // no writer yet
        }
        close(reader_);
        lost_ = taken >= lossAt_;
    }

    std::string path_;
    std::size_t lossAt_;
    int reader_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> lost_{false};
    std::thread thread_;
};

// About a tenth of a second of the device's 16-bit mono sound at 48 kHz.
constexpr std::size_t someSound = 9600;

TEST(AudioDevice, LostMidRunTheProgramLetsItGoAndTheShowGoesOn) {
    AudioPipe audio(someSound);
    CrescentChild child(Input::terminal, Output::pipe, audio.environment());
    ASSERT_TRUE(child.readUntil(waitMessage + bar, openingTime)) << child.errors();
    ASSERT_TRUE(audio.awaitLoss(10s)) << "no sound came";
    ASSERT_TRUE(child.readUntil(waitMessage + bars(barCount), openingTime));
    EXPECT_FALSE(audio.writerRemains()) << "the lost device is still held";
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(promptly), 0);
    EXPECT_EQ(child.output(), waitMessage + bars(barCount));
    expectTerminalRestored(child);
}

// The desktop platform in this process, on the SDL audio driver settings given, and a machine
// on it. Only the tone engine is used: no window is opened.
class DesktopMachine {
public:
    explicit DesktopMachine(const Environment& audio) : environment_(audio) {
        // The audio device opens with the window, here one of SDL's dummy driver.
        environment_.emplace("SDL_VIDEODRIVER", "dummy");
        for (const auto& [name, value] : environment_) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
        desktop_.emplace();
        const platform::Platform platform = desktop_->platform();
        policy_.emplace(platform.reporter);
        machine_.emplace(platform, *policy_);
        platform.display.openGraphics(machine_->screen.pixels, machine_->screen.palette);
    }
    ~DesktopMachine() {
        machine_.reset();
        policy_.reset();
        desktop_.reset();
        for (const auto& [name, value] : environment_) unsetenv(name.c_str());
    }
    DesktopMachine(const DesktopMachine&) = delete;
    DesktopMachine& operator=(const DesktopMachine&) = delete;

    // Plays one pass of the cricket chirps and waits for its end; the engine periods that
    // passed on the wall clock meanwhile.
    std::int64_t playChirpPass() {
        ToneEngine& tones = machine_->tones;
        platform::Clock& clock = machine_->platform.clock;
        const std::int64_t start = clock.nowPeriod();
        for (int chirp = 0; chirp < 2; ++chirp) {
            for (int i = 0; i < 20; ++i) {
                playTone(tones, 4000, 0.3f);
                playTone(tones, 40, 0.07f);
            }
            playTone(tones, 0, 3.0f);
        }
        playTone(tones, 0, 6.0f);
        while (tones.running()) tones.waitOnePeriod();
        return clock.nowPeriod() - start;
    }

    // Plays a rest of `ticks` and waits for its end.
    void playRest(float ticks) {
        playTone(machine_->tones, 0, ticks);
        while (machine_->tones.running()) machine_->tones.waitOnePeriod();
    }

    platform::Reports reports() const { return machine_->platform.reporter.reports(); }

private:
    Environment environment_;
    std::optional<desktop::DesktopPlatform> desktop_;
    std::optional<ExitPolicy> policy_;
    std::optional<Machine> machine_;
};

// A pass is 2 x (20 x (10 + 3) + 99) + 198 = 916 periods; the idle engine's first period may
// begin up to one period after the first tone is queued, and the last wait may wake late on
// a busy machine.
constexpr std::int64_t passPeriods = 916;
constexpr std::int64_t lateWake = 120;  // periods, about 0.2 s

TEST(AudioDevice, WithoutOneTheChirpsKeepTheirLengthOnTheWallClock) {
    DesktopMachine desktop(Environment{{"SDL_AUDIODRIVER", "no-such-audio-driver"}});
    const std::int64_t periods = desktop.playChirpPass();
    EXPECT_GE(periods, passPeriods);
    EXPECT_LE(periods, passPeriods + 1 + lateWake);
}

TEST(AudioDevice, LostMidPassTheChirpsKeepTheirLengthOnTheWallClock) {
    AudioPipe audio(someSound);
    DesktopMachine desktop(audio.environment());
    const std::int64_t periods = desktop.playChirpPass();
    EXPECT_TRUE(audio.awaitLoss(0s)) << "the device was lost only after the pass, or never";
    EXPECT_GE(periods, passPeriods);
    EXPECT_LE(periods, passPeriods + 1 + lateWake);
    EXPECT_FALSE(audio.writerRemains()) << "the lost device is still held";
}

// ---- Stop signals ---------------------------------------------------------------------------

// The real program, its terminal and its sound, in the chirps' tone waits: one signal end to
// end (the three are one handler, and each is checked in a tone wait below).
TEST(StopSignal, InAToneWaitEndsTheProgramPromptlyAndRestoresTheTerminal) {
    const std::string path =
        ::testing::TempDir() + "crescent_signal_" + std::to_string(getpid()) + ".raw";
    std::remove(path.c_str());
    CrescentChild child(Input::terminal, Output::pipe,
                        {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", path}});
    ASSERT_TRUE(awaitChirps(child, path, chirpsTime)) << child.errors();
    // Typed into the terminal, where no one reads during the show: must not reach the shell.
    child.send("typed ahead");
    child.signal(SIGINT);
    EXPECT_EQ(child.waitForExit(promptly), 0);
    // The whole opening and nothing after it: a signal is not the exit path.
    EXPECT_EQ(child.output(), waitMessage + bars(barCount));
    expectTerminalRestored(child);
    EXPECT_FALSE(child.terminalInputWaiting());
    std::remove(path.c_str());
}

// In a child process of its own (a stop signal is for the whole process, and stays reported):
// the desktop platform waits in a long rest, and `signal` comes 0.2 s in. Exits with 0 when the
// wait ended at once, reported as a stop, and the program's policy ended the show there.
[[noreturn]] void signalInARest(int signal) {
    std::optional<DesktopMachine> desktop;
    desktop.emplace(Environment{{"SDL_AUDIODRIVER", "dummy"}});
    timer_t timer;
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = signal;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) std::_Exit(2);
    const itimerspec in200ms{{0, 0}, {0, 200'000'000}};
    if (timer_settime(timer, 0, &in200ms, nullptr) != 0) std::_Exit(2);
    const auto start = std::chrono::steady_clock::now();
    bool ended = false;
    try {
        desktop->playRest(24.0f);  // 24 ticks: 1.36 s
    } catch (const ProgramEnd&) {
        ended = true;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    const bool stopAsked = desktop->reports().stopAsked;
    desktop.reset();
    std::_Exit(ended && stopAsked && waited < 1s ? 0 : 1);
}

TEST(StopSignal, EachEndsAToneWaitAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(signalInARest(signal), ::testing::ExitedWithCode(0), "") << strsignal(signal);
    }
}

class SignalInTheKeyPrompt : public ::testing::TestWithParam<int> {};

// Without a display the failure's key prompt reads the terminal, unechoed and unbuffered.
TEST_P(SignalInTheKeyPrompt, EndsTheProgramPromptlyAndRestoresTheTerminal) {
    CrescentChild child(Input::terminal, Output::terminal, noDisplay);
    ASSERT_TRUE(child.readUntil(keyPrompt, openingTime)) << child.output();
    EXPECT_FALSE(child.waitForExit(0.5s)) << "the prompt waits for a key";
    child.signal(GetParam());
    EXPECT_EQ(child.waitForExit(promptly), 0);
    expectTerminalRestored(child);
}

// SIGTERM in the prompt is among the console's own tests.
INSTANTIATE_TEST_SUITE_P(Signals, SignalInTheKeyPrompt, ::testing::Values(SIGINT, SIGHUP));

}  // namespace
}  // namespace crescent::testing
