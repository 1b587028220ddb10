// The real program on a Wayland compositor with no X display named: Debian's weston, started
// by the test with a runtime folder of its own. Headless, weston offers no seat (no keyboard,
// no pointer): the program ends as with no display, in one line. Nested in an X server, which
// gives it a seat, weston takes the program's window natively. Never a signal. Skipped where
// weston or Xvfb is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "desktop_child.h"
#include "x_display.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

enum class Backend { headless, nestedInX };

// weston on `backend`, its socket in a runtime folder of its own; ready once the socket is.
class Compositor {
public:
    Compositor(Backend backend, const std::string& xDisplay = {}) {
        runtime_ = ::testing::TempDir() + "crescent_wayland_" + std::to_string(getpid()) + "_" +
                   std::to_string(backend == Backend::headless ? 0 : 1);
        std::filesystem::remove_all(runtime_);
        std::filesystem::create_directories(runtime_);
        chmod(runtime_.c_str(), 0700);
        pid_ = fork();
        if (pid_ == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
            const char* backendOption = "--backend=headless-backend.so";
            if (backend == Backend::nestedInX) {
                setenv("DISPLAY", xDisplay.c_str(), 1);
                backendOption = "--backend=x11-backend.so";
            } else {
                unsetenv("DISPLAY");
            }
            execlp("weston", "weston", backendOption, "--socket=crescent", "--use-pixman",
                   "--width=1280", "--height=960", "--idle-time=0", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (const Clock::time_point end = after(10s); Clock::now() < end && !ready_;) {
            ready_ = std::filesystem::exists(runtime_ + "/crescent");
            if (!ready_) std::this_thread::sleep_for(20ms);
        }
    }
    ~Compositor() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(runtime_);
    }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool ready() const { return ready_; }

    // The program's environment on it: no X display named, no video driver chosen.
    Environment environment() const {
        return {{"DISPLAY", std::nullopt},
                {"SDL_VIDEODRIVER", std::nullopt},
                {"WAYLAND_DISPLAY", "crescent"},
                {"XDG_RUNTIME_DIR", runtime_},
                {"ASAN_OPTIONS", "detect_leaks=0"}};
    }

private:
    std::string runtime_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST(Wayland, WithoutASeatTheProgramEndsAsWithNoDisplayInOneLine) {
    if (!installed("weston")) GTEST_SKIP() << "needs weston";
    const Compositor weston(Backend::headless);
    ASSERT_TRUE(weston.ready()) << "weston did not start";
    CrescentChild child(Input::pipe, Output::pipe, weston.environment());
    child.closeInput();
    EXPECT_EQ(child.waitForExit(promptly), 0) << child.errors();
    EXPECT_FALSE(child.killedBySignal());
    EXPECT_EQ(child.errors(),
              "crescent: cannot open the display: the Wayland display crescent has no seat (no "
              "keyboard, no pointer)\n");
    // The failure report, as with no display at all; redirected, no key prompt.
    EXPECT_NE(child.output().find("Illegal function call in module CRESCENT at address "),
              std::string::npos)
        << child.output();
}

TEST(Wayland, WithASeatTheShowRunsInANativeWindow) {
    for (const char* tool : {"weston", "Xvfb"}) {
        if (!installed(tool)) GTEST_SKIP() << "needs " << tool;
    }
    VirtualDisplay x(1600, 1200);
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    const Compositor weston(Backend::nestedInX, x.name());
    ASSERT_TRUE(weston.ready()) << "weston did not start";
    // Started as a menu starts it: keys come from the window.
    CrescentChild child(Input::nullDevice, Output::pipe, weston.environment());
    // Its wait message and bars, as bytes, then the show goes on in its window.
    EXPECT_TRUE(child.readUntil(waitMessage + bars(barCount), openingTime))
        << child.output().size() << " bytes; " << child.errors();
    EXPECT_FALSE(child.waitForExit(1s)) << child.errors();
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(promptly), 0) << child.errors();
    EXPECT_EQ(child.errors(), "");
}

}  // namespace
}  // namespace crescent::testing
