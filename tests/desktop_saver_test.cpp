// The program as a screen saver on a real X server (Xvfb): drawing into a window the test made,
// following its size, and on the root or virtual root; silent, with nothing on its standard
// output; ended by a signal or by the window's destruction. Then Debian's own XScreenSaver,
// run as an unprivileged user, starting it and ending it, and finding it in its list once
// crescent-saver-setup has put it there. Skipped where Xvfb or xwd is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backdrop_colours.h"
#include "desktop_child.h"
#include "x_display.h"

// Last: Xlib's macros (None, True, Bool...) would otherwise rewrite the headers above.
#include <X11/Xatom.h>

#include "x_connection.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

constexpr int screenWidth = 800;
constexpr int screenHeight = 600;

// The middle of picture pixel (x, y) where the picture fills `place` of the screenshot.
Colour pictureAt(const Screenshot& shot, const Rectangle& place, int x, int y) {
    return shot.at(place.x + (2 * x + 1) * place.width / 640,
                   place.y + (2 * y + 1) * place.height / 400);
}

// The bars: solid rows of ramp colours over picture columns 0 to 311, the last 8 columns and
// the bottom text row (picture rows 192 to 199) black. Empty when the screenshot shows them.
std::string checkBars(const Screenshot& shot, const Rectangle& place) {
    int barRows = 0;
    for (int row = 0; row < 192; row += 8) {
        const Colour left = pictureAt(shot, place, 4, row + 4);
        if (left == Colour{}) continue;
        if (pictureAt(shot, place, 300, row + 4) != left) return "a bar is not one colour";
        if (pictureAt(shot, place, 316, row + 4) != Colour{}) return "a bar reaches column 316";
        ++barRows;
    }
    if (barRows < 2) return "no bars";
    if (pictureAt(shot, place, 100, 196) != Colour{}) return "the bottom text row is not black";
    return {};
}

// The fan over the backdrop: the backdrop's rows beside the fan, in their ramp colours, and
// the fan's lines below its apex, in colours other than the backdrop's there.
std::string checkFan(const Screenshot& shot, const Rectangle& place) {
    for (int row = 0; row < 192; ++row) {
        if (pictureAt(shot, place, 20, row) != backdropRow(row)) {
            return "backdrop row " + std::to_string(row) + " is not in its colour";
        }
    }
    if (pictureAt(shot, place, 160, 140) == backdropRow(140)) return "no fan";
    // Outside the picture's place the window is black.
    if (place.y > 0 && shot.at(place.x + place.width / 2, place.y / 2) != Colour{}) {
        return "the bar above the picture is not black";
    }
    return {};
}

using Check = std::string (*)(const Screenshot&, const Rectangle&);

// Screenshots of `window` (the whole screen when 0) until `check` passes; what was wrong with
// the last one otherwise.
std::string await(const std::string& display, Check check, const Rectangle& place,
                  unsigned long window = 0, Seconds timeout = 120s) {
    const std::string path = screenshotPath();
    std::string problem = "no screenshot";
    for (const Clock::time_point end = after(timeout); !problem.empty() && Clock::now() < end;) {
        std::this_thread::sleep_for(100ms);
        const std::optional<Screenshot> shot = takeScreenshot(display, path, window);
        if (shot) problem = check(*shot, place);
    }
    return problem.empty() ? problem : problem + " (screenshot in " + path + ")";
}

// The test's own connection, to make, resize and destroy the window a saver would give.
class XClient : public XConnection {
public:
    using XConnection::XConnection;

    Window makeWindow(const Rectangle& at) {
        const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), at.x, at.y,
                                                  static_cast<unsigned>(at.width),
                                                  static_cast<unsigned>(at.height), 0, 0, 0);
        XMapWindow(display_, window);
        XSync(display_, False);
        return window;
    }
    // Marks `window` as the virtual root, as some window managers do.
    void markVirtualRoot(Window window) {
        const Atom mark = XInternAtom(display_, "__SWM_VROOT", False);
        XChangeProperty(display_, window, mark, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&window), 1);
        XSync(display_, False);
    }
    void resize(Window window, int width, int height) {
        XResizeWindow(display_, window, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        XSync(display_, False);
    }
    void destroy(Window window) {
        XDestroyWindow(display_, window);
        XSync(display_, False);
    }
};

class DesktopSaver : public ::testing::Test {
protected:
    void SetUp() override {
        if (!installed("Xvfb") || !installed("xwd")) GTEST_SKIP() << "needs Xvfb and xwd";
        display_.emplace(screenWidth, screenHeight);
        if (display_->name().empty()) GTEST_SKIP() << "Xvfb did not start";
        x_.emplace(display_->name());
    }

    // The disk audio driver's file, which must never be made unless sound is asked for.
    std::string soundFile() const { return screenshotPath(".sound"); }

    // As a saver starts it: no terminal, standard input on the null device, and output a pipe
    // that must stay empty. The X video driver is named so that SDL would draw if it drew.
    std::unique_ptr<CrescentChild> start(const Arguments& arguments) {
        std::filesystem::remove(soundFile());
        return std::make_unique<CrescentChild>(Input::nullDevice, Output::pipe,
                                               Environment{{"DISPLAY", display_->name()},
                                                           {"SDL_VIDEODRIVER", "x11"},
                                                           {"SDL_AUDIODRIVER", "disk"},
                                                           {"SDL_DISKAUDIOFILE", soundFile()},
                                                           {"XSCREENSAVER_WINDOW", std::nullopt},
                                                           {"ASAN_OPTIONS", "detect_leaks=0"}},
                                               arguments);
    }

    // Ends the child by SIGTERM: status 0, nothing printed, no sound device opened.
    void stopAndCheck(CrescentChild& child) {
        const Clock::time_point sent = Clock::now();
        child.signal(SIGTERM);
        EXPECT_EQ(child.waitForExit(promptly), 0) << child.errors();
        std::cout << "ended "
                  << std::chrono::duration<double, std::milli>(Clock::now() - sent).count()
                  << " ms after SIGTERM\n";
        EXPECT_EQ(child.output(), "");
        EXPECT_EQ(child.errors(), "");
        EXPECT_FALSE(std::filesystem::exists(soundFile())) << "a sound device was opened";
    }

    std::optional<VirtualDisplay> display_;
    std::optional<XClient> x_;
};

TEST_F(DesktopSaver, DrawsTheShowInTheGivenWindowAndFollowsItsSize) {
    const Window window = x_->makeWindow({50, 40, 640, 480});
    for (const char* option : {"--window-id", "-window-id"}) {
        SCOPED_TRACE(option);
        x_->resize(window, 640, 480);
        const auto child = start({option, std::to_string(window)});
        EXPECT_EQ(await(display_->name(), checkBars, {0, 0, 640, 480}, window), "");
        EXPECT_EQ(await(display_->name(), checkFan, {0, 0, 640, 480}, window), "");
        // Taller than 4:3: the picture keeps the window's width, with black bars above and
        // below.
        x_->resize(window, 400, 500);
        EXPECT_EQ(await(display_->name(), checkFan, {0, 100, 400, 300}, window), "");
        stopAndCheck(*child);
    }
}

TEST_F(DesktopSaver, TakesAWindowIdInHexadecimalAsSaversWriteIt) {
    const Window window = x_->makeWindow({0, 0, 640, 480});
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", window);
    const auto child = start({"--window-id", hex});
    EXPECT_EQ(await(display_->name(), checkFan, {0, 0, 640, 480}, window), "");
    stopAndCheck(*child);
}

TEST_F(DesktopSaver, RootMeansTheRootWindowOrTheMarkedVirtualRoot) {
    {
        const auto child = start({"--root"});
        EXPECT_EQ(await(display_->name(), checkFan, {0, 0, screenWidth, screenHeight}), "");
        stopAndCheck(*child);
    }
    const Window virtualRoot = x_->makeWindow({100, 100, 400, 300});
    x_->markVirtualRoot(virtualRoot);
    const auto child = start({"-root"});
    EXPECT_EQ(await(display_->name(), checkFan, {0, 0, 400, 300}, virtualRoot), "");
    stopAndCheck(*child);
}

TEST_F(DesktopSaver, EndsWithStatusZeroOnEachStopSignalAndWhenTheWindowIsDestroyed) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const Window window = x_->makeWindow({0, 0, 320, 240});
        const auto child = start({"--window-id", std::to_string(window)});
        EXPECT_EQ(await(display_->name(), checkBars, {0, 0, 320, 240}, window), "");
        child->signal(signal);
        EXPECT_EQ(child->waitForExit(promptly), 0) << child->errors();
        EXPECT_EQ(child->errors(), "");
        x_->destroy(window);
    }
    const Window window = x_->makeWindow({0, 0, 320, 240});
    const auto child = start({"--window-id", std::to_string(window)});
    EXPECT_EQ(await(display_->name(), checkBars, {0, 0, 320, 240}, window), "");
    x_->destroy(window);
    EXPECT_EQ(child->waitForExit(promptly), 0) << child->errors();
    EXPECT_EQ(child->errors(), "");
    EXPECT_EQ(child->output(), "");
}

TEST_F(DesktopSaver, OpensTheSoundDeviceOnlyWithSound) {
    const Window window = x_->makeWindow({0, 0, 320, 240});
    const auto child = start({"--window-id", std::to_string(window), "--sound"});
    // The disk driver makes its file as the device opens, before the first picture.
    EXPECT_EQ(await(display_->name(), checkBars, {0, 0, 320, 240}, window), "");
    EXPECT_TRUE(std::filesystem::exists(soundFile()));
    child->signal(SIGTERM);
    EXPECT_EQ(child->waitForExit(promptly), 0) << child->errors();
}

TEST_F(DesktopSaver, RefusesAWindowThatIsNotThereAndEndsWithStatusZero) {
    const auto child = start({"--window-id", "0x7ffffff"});
    EXPECT_EQ(child->waitForExit(10s), 0);
    EXPECT_NE(child->errors().find("crescent: there is no window 0x7ffffff"), std::string::npos)
        << child->errors();
    EXPECT_EQ(child->output(), "");
}

// The processes that an XScreenSaver on `display` started: those with the window it gave them
// in their environment (the other tests' children have none) and that display's name (other
// tests' savers run on displays of their own); only those running `program`, by their
// executable, when it is given.
struct Hack {
    pid_t pid = 0;
    unsigned long window = 0;
    std::filesystem::path program;
};

std::vector<Hack> runningHacks(const std::string& display,
                               const std::optional<std::string>& program = std::nullopt) {
    std::vector<Hack> hacks;
    const std::filesystem::path wanted = program ? std::filesystem::canonical(*program) : "";
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        Hack hack{static_cast<pid_t>(std::stol(name)), 0,
                  std::filesystem::read_symlink(entry.path() / "exe", error)};
        if (error || (program && hack.program != wanted)) continue;
        bool onDisplay = false;
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        for (std::string variable; std::getline(environment, variable, '\0');) {
            if (variable.starts_with("XSCREENSAVER_WINDOW=")) {
                hack.window = std::stoul(variable.substr(20), nullptr, 0);
            }
            // The saver names its screen too: ":5.0" for display ":5".
            onDisplay = onDisplay || variable == "DISPLAY=" + display ||
                        variable.starts_with("DISPLAY=" + display + ".");
        }
        if (hack.window != 0 && onDisplay) hacks.push_back(hack);
    }
    return hacks;
}

// XScreenSaver runs its hacks from its own folder of hacks, built into it (no setting moves
// it), which it puts before PATH: where Crescent is installed, the link there would run, not the
// build's program. So everything the test runs for XScreenSaver runs in a mount namespace of its
// own, where a folder of the test's own, holding only `crescent` (a link to the build's program),
// lies over that folder; the system's hacks and XScreenSaver's helpers show through from beneath.
// XScreenSaver refuses to run hacks as root: as root the test runs it as the unprivileged user
// "nobody" (uid 65534); as another user it mounts in a user namespace, then maps that user back to
// itself.
class SaverUser {
public:
    static constexpr const char* hackFolder = "/usr/libexec/xscreensaver";

    SaverUser() {
        if (!std::filesystem::is_directory(hackFolder)) {
            problem_ = std::string("needs XScreenSaver's folder of hacks ") + hackFolder;
            return;
        }
        const bool root = geteuid() == 0;
        std::vector<const char*> tools{"unshare", "mount"};
        if (root) tools.push_back("setpriv");
        for (const char* tool : tools) {
            if (!installed(tool)) {
                problem_ = std::string("needs ") + tool + ", to give XScreenSaver its hacks";
                return;
            }
        }
        ownHacks_ = ::testing::TempDir() + "crescent_saver_hacks_XXXXXX";
        if (mkdtemp(ownHacks_.data()) == nullptr || chmod(ownHacks_.c_str(), 0755) != 0) {
            problem_ = "cannot make a folder of hacks in " + ::testing::TempDir();
            return;
        }
        std::filesystem::create_symlink(CRESCENT_BINARY, ownHacks_ + "/crescent");
        prefix_ = {"unshare", "--mount"};
        if (!root) prefix_.push_back("--map-root-user");
        prefix_.insert(prefix_.end(),
                       {"sh", "-c",
                        "mount -t overlay overlay -o \"lowerdir=$1:$2\" \"$2\" && shift 2 && "
                        "exec \"$@\"",
                        "sh", ownHacks_, hackFolder});
        if (root) {
            prefix_.insert(prefix_.end(),
                           {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        } else {
            prefix_.insert(prefix_.end(),
                           {"unshare", "--user", "--map-user=" + std::to_string(geteuid()),
                            "--map-group=" + std::to_string(getegid())});
        }
        // The program must be reachable by that user through the hack's link.
        if (!run({"test", "-x", std::string(hackFolder) + "/crescent"}, "/", "")) {
            problem_ = "cannot run " + std::string(CRESCENT_BINARY) + " from a folder of hacks " +
                       "of the test's own in a mount namespace (as uid " +
                       std::to_string(root ? 65534 : geteuid()) + ")";
            return;
        }
        ready_ = true;
    }
    ~SaverUser() {
        if (!ownHacks_.empty()) std::filesystem::remove_all(ownHacks_);
    }
    SaverUser(const SaverUser&) = delete;
    SaverUser& operator=(const SaverUser&) = delete;

    bool ready() const { return ready_; }
    const std::string& problem() const { return problem_; }

    // A home of the user's own, with no ~/.xscreensaver.
    std::string makeHome() const {
        std::string path = ::testing::TempDir() + "crescent_saver_home_XXXXXX";
        if (mkdtemp(path.data()) == nullptr) return {};
        if (geteuid() == 0 && chown(path.c_str(), 65534, 65534) != 0) return {};
        return path;
    }

    // A home of the user's own, holding `settings` as its ~/.xscreensaver.
    std::string makeHome(const std::string& settings) const {
        const std::string path = makeHome();
        if (path.empty()) return {};
        const std::string file = path + "/.xscreensaver";
        std::ofstream(file) << settings;
        if (geteuid() == 0 && chown(file.c_str(), 65534, 65534) != 0) return {};
        return path;
    }

    // Runs `command` as the user, with `home` and `display`; its pid.
    pid_t spawn(const std::vector<std::string>& command, const std::string& home,
                const std::string& display) const {
        std::vector<std::string> words = prefix_;
        words.insert(words.end(), command.begin(), command.end());
        const pid_t pid = fork();
        if (pid == 0) {
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            setenv("HOME", home.c_str(), 1);
            setenv("DISPLAY", display.c_str(), 1);
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    // Runs `command` as the user to its end; whether it succeeded.
    bool run(const std::vector<std::string>& command, const std::string& home,
             const std::string& display) const {
        const pid_t pid = spawn(command, home, display);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    std::string ownHacks_;
    std::vector<std::string> prefix_;
    bool ready_ = false;
    std::string problem_;
};

// Debian's XScreenSaver daemon, run as the user with `home`, ready once it answers.
class XScreenSaver {
public:
    XScreenSaver(const SaverUser& user, std::string home, std::string display)
        : user_(user), home_(std::move(home)), display_(std::move(display)) {
        pid_ = user_.spawn({"xscreensaver", "-no-splash"}, home_, display_);
        for (const Clock::time_point end = after(30s); !ready_ && Clock::now() < end;) {
            ready_ = command({"-time"});
            if (!ready_) std::this_thread::sleep_for(100ms);
        }
    }
    ~XScreenSaver() {
        command({"-exit"});
        bool ended = false;
        for (const Clock::time_point end = after(10s); !ended && Clock::now() < end;) {
            ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(20ms);
        }
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    XScreenSaver(const XScreenSaver&) = delete;
    XScreenSaver& operator=(const XScreenSaver&) = delete;

    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }

    // xscreensaver-command with `arguments`; whether it succeeded.
    bool command(const std::vector<std::string>& arguments) const {
        std::vector<std::string> words{"xscreensaver-command"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return user_.run(words, home_, display_);
    }

private:
    const SaverUser& user_;
    std::string home_;
    std::string display_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The build's crescents that `saver` runs, once one has started (or the wait is over: then
// whatever it runs instead fails the test).
std::vector<Hack> awaitHack(const XScreenSaver& saver) {
    std::vector<Hack> hacks;
    for (const Clock::time_point end = after(30s); hacks.empty() && Clock::now() < end;) {
        hacks = runningHacks(saver.display(), CRESCENT_BINARY);
        if (hacks.empty()) std::this_thread::sleep_for(50ms);
    }
    if (hacks.empty()) {
        for (const Hack& other : runningHacks(saver.display())) {
            ADD_FAILURE() << "xscreensaver runs " << other.program << ", not the build's program";
        }
    }
    return hacks;
}

// Ends the saver's show: the hack must be gone within ten seconds; how long it took.
void deactivateAndCheck(const XScreenSaver& saver) {
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(saver.command({"-deactivate"}));
    for (const Clock::time_point end = after(10s);
         !runningHacks(saver.display(), CRESCENT_BINARY).empty() && Clock::now() < end;) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(runningHacks(saver.display(), CRESCENT_BINARY).empty())
        << "the hack is still running";
    std::cout << "the hack ended "
              << std::chrono::duration<double, std::milli>(Clock::now() - asked).count()
              << " ms after -deactivate\n";
}

TEST_F(DesktopSaver, DebiansXScreenSaverRunsTheShowAndEndsIt) {
    for (const char* tool : {"xscreensaver", "xscreensaver-command"}) {
        if (!installed(tool)) GTEST_SKIP() << "needs " << tool;
    }
    const SaverUser user;
    if (!user.ready()) GTEST_SKIP() << user.problem();
    // Only this hack, started as its settings file starts it, never blanking on its own.
    const std::string home = user.makeHome(
        "mode:\t\tone\nselected:\t0\ntimeout:\t1:00:00\nlock:\t\tFalse\nsplash:\t\tFalse\n"
        "fade:\t\tFalse\nunfade:\t\tFalse\n"
        "programs:\t\"Crescent\" crescent --root \\n\n");
    ASSERT_FALSE(home.empty());
    const std::string& display = display_->name();
    {
        const XScreenSaver saver(user, home, display);
        ASSERT_TRUE(saver.ready()) << "xscreensaver did not start";

        ASSERT_TRUE(saver.command({"-activate"}));
        const std::vector<Hack> hacks = awaitHack(saver);
        ASSERT_EQ(hacks.size(), 1u) << "xscreensaver started no crescent";
        const Rectangle screen{0, 0, screenWidth, screenHeight};
        EXPECT_EQ(await(display, checkBars, screen, hacks[0].window), "");
        EXPECT_EQ(await(display, checkFan, screen, hacks[0].window), "");
        deactivateAndCheck(saver);
    }
    std::filesystem::remove_all(home);
}

// The entries of the `programs:` list that `key` starts in `file`, one a line as both the
// system's file and the settings program write them, each with its runs of blanks made one
// space.
std::vector<std::string> listedHacks(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::vector<std::string> hacks;
    bool inList = false;
    for (std::string line; std::getline(in, line);) {
        if (!inList && line.rfind(key, 0) != 0) continue;
        inList = true;
        const bool continues = !line.empty() && line.back() == '\\';
        if (const std::size_t end = line.rfind("\\n"); end != std::string::npos) {
            std::istringstream words(line.substr(0, end));
            std::string hack;
            for (std::string word; words >> word;) hack += (hack.empty() ? "" : " ") + word;
            hacks.push_back(hack);
        }
        if (!continues) break;
    }
    return hacks;
}

TEST_F(DesktopSaver, TheSetupCommandPutsTheShowInXScreenSaversListWithTheSystemsHacks) {
    const std::string systemFile = "/etc/X11/app-defaults/XScreenSaver";
    for (const char* tool : {"xscreensaver", "xscreensaver-command"}) {
        if (!installed(tool)) GTEST_SKIP() << "needs " << tool;
    }
    if (!std::filesystem::exists(systemFile)) GTEST_SKIP() << "needs " << systemFile;
    const SaverUser user;
    if (!user.ready()) GTEST_SKIP() << user.problem();
    // A user who never set XScreenSaver up: no ~/.xscreensaver.
    const std::string home = user.makeHome();
    ASSERT_FALSE(home.empty());
    {
        // Already running, as in a desktop session: it notices the changed file by itself.
        const XScreenSaver saver(user, home, display_->name());
        ASSERT_TRUE(saver.ready()) << "xscreensaver did not start";
        ASSERT_TRUE(user.run({CRESCENT_SAVER_SETUP}, home, display_->name()));

        // Every hack of the system's list, as it was, and Crescent's entry after them.
        std::vector<std::string> expected = listedHacks(systemFile, "*programs:");
        ASSERT_GT(expected.size(), 10u);
        expected.push_back("crescent --root");
        const std::vector<std::string> listed = listedHacks(home + "/.xscreensaver", "programs:");
        EXPECT_EQ(listed, expected);

        // The list's last entry, counted from 1.
        ASSERT_TRUE(saver.command({"-select", std::to_string(listed.size())}));
        const std::vector<Hack> running = awaitHack(saver);
        ASSERT_EQ(running.size(), 1u) << "xscreensaver started no crescent";
        EXPECT_EQ(await(display_->name(), checkBars, {0, 0, screenWidth, screenHeight},
                        running[0].window),
                  "");
        deactivateAndCheck(saver);
    }
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace crescent::testing
