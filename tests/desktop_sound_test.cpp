// The real program's sound, written to a file by SDL's disk audio driver or recorded from a
// PulseAudio server's null sink, with the show's thread held up and the whole program stopped;
// judged by the program's own record (CRESCENT_RECORD): the device must have played exactly
// what the renderer made, rendered again from the record, and what the renderer made must be
// the chirps' tones with their fixed lengths, broken only where the record says why.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_child.h"
#include "sound_record.h"
#include "x_display.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

// What the program asks the device for: 16-bit mono at 48 kHz.
constexpr int sampleRate = 48000;
// A pass of the chirps is 916 engine periods of 2048 counts of the 1193180 Hz timer clock.
constexpr double passSamples = 916 * 2048.0 * sampleRate / 1193180.0;

std::vector<std::int16_t> readSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

struct Heard {
    std::vector<std::int16_t> samples;
    Record record;
};

// What the renderer made is the chirps, in order, each tone its whole length and the next
// at its end, but where the record says why not (see tonesOutOfPlace).
void expectTheChirpsInTheRecord(const Record& record) {
    EXPECT_EQ(record.rate, sampleRate);
    EXPECT_EQ(record.lost, 0);
    ASSERT_FALSE(record.tones.empty());
    // The first change the engine made is the chirps' first tick.
    EXPECT_EQ(chirpsOutOfOrder(record, 0), std::nullopt);
    EXPECT_EQ(tonesOutOfPlace(record, 0), std::nullopt);
}

// SDL's disk driver writes the stream itself: every sample of the file, after the silence
// SDL's thread may write of its own before the device starts, is what the renderer made.
void expectPlayedAsRendered(const Heard& heard) {
    const std::vector<std::int16_t> rendered = replay(heard.record, heard.samples.size());
    const Comparison comparison = compareWithRendered(heard.samples, rendered);
    EXPECT_GE(comparison.offset, 0);
    EXPECT_EQ(comparison.difference, std::nullopt)
        << "the file, " << comparison.offset << " samples ahead of the renderer's count, "
        << "differs from what the renderer made";
}

// A file of this test's own in the temporary folder: other builds' tests may run beside it.
std::string temporaryFile(const std::string& name) {
    return ::testing::TempDir() + name + "." + std::to_string(getpid());
}

// How the program is started, and how long SDL's disk driver sleeps per block of its device:
// a little longer than the block lasts, as a real device never runs ahead of the clock either.
struct ProgramStart {
    Arguments arguments;
    Environment environment;
    const char* blockMilliseconds;
};
// In a window of its own: blocks of 512 samples, 10.7 ms.
const ProgramStart inAWindow{{}, {}, "11"};
// As a screen saver with sound, on the root window of a display: blocks of 8192, 170.7 ms.
ProgramStart asASaver(const VirtualDisplay& display) {
    return {{"--root", "--sound"},
            {{"DISPLAY", display.name()}, {"XSCREENSAVER_WINDOW", std::nullopt}},
            "171"};
}

// The sound the program hands SDL's disk driver, from the start of the chirps until `wanted`
// samples of them have been written (or five minutes have passed): the driver's own thread
// writes it to a file. The program is the held-up build; its record comes with the sound.
Heard chirpsHeard(const std::string& name, std::size_t wanted, Arguments arguments = {},
                  const ProgramStart& start = inAWindow) {
    const std::string path = temporaryFile(name);
    const std::string recordPath = path + ".record";
    std::remove(path.c_str());
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    Environment environment{{"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILE", path},
                            {"SDL_DISKAUDIODELAY", start.blockMilliseconds},
                            {"CRESCENT_RECORD", recordPath}};
    environment.insert(start.environment.begin(), start.environment.end());
    CrescentChild child(Input::terminal, Output::pipe, environment, arguments,
                        CRESCENT_HELD_UP_BINARY);
    // The show reaches the chirps after the opening, the fan, the mirror pictures and the
    // night sky.
    const Clock::time_point end = after(300s);
    Heard heard;
    while (Clock::now() < end) {
        child.readUntil("never printed", 1s);
        heard.samples = readSamples(path);
        const auto first = std::find_if(heard.samples.begin(), heard.samples.end(),
                                        [](std::int16_t sample) { return sample != 0; });
        if (heard.samples.end() - first > static_cast<std::ptrdiff_t>(wanted)) break;
    }
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(10s), 0);
    heard.samples = readSamples(path);
    heard.record = readRecord(recordPath);
    std::remove(path.c_str());
    std::remove(recordPath.c_str());
    return heard;
}

// How often the sound broke, and how, for the log.
void printBreaks(const Record& record) {
    std::map<std::string, int> kinds;
    for (const RecordedBreak& entry : record.breaks) ++kinds[entry.kind];
    std::printf("%zu tones;", record.tones.size());
    for (const auto& [kind, count] : kinds) std::printf(" %d %s", count, kind.c_str());
    if (!record.tones.empty()) {
        std::printf("; latency %lld samples at the end",
                    static_cast<long long>(record.tones.back().latency));
    }
    std::printf("\n");
}

// Chirp, chirp, then the next pass's first chirp, as the record says and as it was made; a
// busy machine may only break the sound where the record says it did, and why.
void expectAWholeFirstPass(const ProgramStart& start) {
    const Heard heard = chirpsHeard("crescent_disk_audio.raw",
                                    static_cast<std::size_t>(passSamples) + 48000, {}, start);
    expectTheChirpsInTheRecord(heard.record);
    EXPECT_GE(heard.record.tones.size(), (2u * 41 + 1) + 41);
    expectPlayedAsRendered(heard);
    printBreaks(heard.record);
}

TEST(DesktopSound, FirstChirpPassHasExactToneAndRestLengths) {
    expectAWholeFirstPass(inAWindow);
}

// A saver wakes its show seldom and takes its sound in large blocks: the tones still come in
// time to sound whole.
TEST(DesktopSound, AsASaverTheFirstChirpPassHasExactToneAndRestLengthsToo) {
    if (!installed("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    const VirtualDisplay display(320, 240);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    expectAWholeFirstPass(asASaver(display));
}

TEST(DesktopSound, StallsOfTheShowsThreadOnlyLengthenTheSilencesBetweenWholeTones) {
    // The show's thread held up for 100, 50, 200 and 500 ms, each from the start of a tone of
    // a chirp: the 7th change (a tick of the first chirp), the 60th (a buzz of the second),
    // the 95th (a tick of the second pass) and the 188th (in the second group).
    const Heard heard = chirpsHeard("crescent_held_up_audio.raw", 12 * 48000,
                                    {"7=100", "60=50", "95=200", "188=500"});
    expectTheChirpsInTheRecord(heard.record);
    ASSERT_GE(heard.record.tones.size(), 188u + 2 * 41);
    expectPlayedAsRendered(heard);
    // The first stall of 100 ms moves a tone; the 500 ms one is longer than the latency may
    // grow, and breaks the sound again.
    const auto moved = std::count_if(heard.record.breaks.begin(), heard.record.breaks.end(),
                                     [](const RecordedBreak& entry) {
                                         return entry.kind == "moved" || entry.kind == "started";
                                     });
    EXPECT_GE(moved, 1 + 2);
    printBreaks(heard.record);
}

// A PulseAudio server of the test's own, with a null sink at 48 kHz whose monitor the test
// records: what a desktop's sound server plays, silences of its own included.
class PulseServer {
public:
    PulseServer() {
        char pattern[] = "/tmp/crescent-pulse-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        directory_ = pattern;
        socket_ = directory_ + "/native";
        const std::string protocol =
            "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
        pid_ =
            spawn({"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
                   "--log-target=stderr", "--log-level=error", "-L", protocol, "-L",
                   "module-null-sink sink_name=crescent rate=48000 format=s16le channels=1"},
                  directory_ + "/server.log");
        for (const Clock::time_point end = after(20s); Clock::now() < end;) {
            struct stat info {};
            if (stat(socket_.c_str(), &info) == 0) return;
            std::this_thread::sleep_for(50ms);
        }
        socket_.clear();
    }
    ~PulseServer() {
        stopRecording();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!directory_.empty()) std::filesystem::remove_all(directory_);
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    static bool installed() { return onPath("pulseaudio") && onPath("parec"); }
    bool running() const { return !socket_.empty(); }
    std::string server() const { return "unix:" + socket_; }
    std::string log() const {
        std::ifstream file(directory_ + "/server.log");
        return {std::istreambuf_iterator<char>(file), {}};
    }

    // Records the null sink's sound into `path`, raw 16-bit mono at 48 kHz, until stopped.
    void record(const std::string& path) {
        recorder_ =
            spawn({"parec", "--server=" + server(), "--device=crescent.monitor", "--rate=48000",
                   "--format=s16le", "--channels=1", "--raw", "--latency-msec=20"},
                  path);
    }
    void stopRecording() {
        if (recorder_ <= 0) return;
        kill(recorder_, SIGTERM);
        waitpid(recorder_, nullptr, 0);
        recorder_ = -1;
    }

private:
    static std::string path() {
        const char* path = std::getenv("PATH");
        return path != nullptr ? path : "/usr/bin:/bin";
    }
    static bool onPath(const std::string& program) {
        const std::string folders = path();
        for (std::size_t at = 0; at <= folders.size();) {
            const std::size_t colon = std::min(folders.find(':', at), folders.size());
            if (access((folders.substr(at, colon - at) + "/" + program).c_str(), X_OK) == 0) {
                return true;
            }
            at = colon + 1;
        }
        return false;
    }

    // Starts `arguments` with its standard output (and error) into the file `output`, its
    // home and runtime folders the server's own.
    pid_t spawn(const std::vector<std::string>& arguments, const std::string& output) const {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::vector<std::string> environment{"HOME=" + directory_, "XDG_RUNTIME_DIR=" + directory_,
                                             "XDG_CONFIG_HOME=" + directory_, "PATH=" + path()};
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    std::string directory_;
    std::string socket_;
    pid_t pid_ = -1;
    pid_t recorder_ = -1;
};

// What a sound server plays is what the renderer made with gaps of its own: each stretch of
// the recording is a stretch of what the renderer made, sample for sample, in order. Where the
// server went without (the program stopped), silence comes between two stretches, and what
// the server held of the sound at that moment may be lost, a few milliseconds at most: the
// next stretch starts no later after the last one than the silence and that loss. Returns the
// first stretch that is not so, with why, or nothing.
std::optional<std::string> stretchNotRendered(const std::vector<std::int16_t>& recorded,
                                              const std::vector<std::int16_t>& rendered) {
    constexpr std::size_t mostLost = sampleRate / 50;
    std::vector<SoundStretch> runs = stretchesOf(recorded);
    if (!runs.empty()) runs.pop_back();  // the one being recorded when the program stopped
    // The first sound the server played is the renderer's first.
    std::size_t renderedEnd = static_cast<std::size_t>(
        std::find_if(rendered.begin(), rendered.end(), [](std::int16_t v) { return v != 0; }) -
        rendered.begin());
    std::size_t latest = renderedEnd;
    std::size_t recordedEnd = 0;
    for (const SoundStretch& run : runs) {
        const std::size_t length = run.end - run.first;
        if (recordedEnd != 0) latest = renderedEnd + (run.first - recordedEnd) + mostLost;
        std::optional<std::size_t> found;
        for (std::size_t at = renderedEnd; at <= latest && at + length <= rendered.size(); ++at) {
            if (std::equal(recorded.begin() + static_cast<long>(run.first),
                           recorded.begin() + static_cast<long>(run.end),
                           rendered.begin() + static_cast<long>(at))) {
                found = at;
                break;
            }
        }
        if (!found) {
            return "the stretch of " + std::to_string(length) + " samples at " +
                   std::to_string(run.first) + " is nothing the renderer made there";
        }
        renderedEnd = *found + length;
        recordedEnd = run.end;
    }
    return std::nullopt;
}

TEST(DesktopSound, ThroughPulseAudioAStoppedProgramCutsOnlyTheToneSoundingAtTheStop) {
    if (!PulseServer::installed()) {
        GTEST_SKIP() << "PulseAudio (pulseaudio and parec) is not installed: nothing to play to";
    }
    PulseServer pulse;
    ASSERT_TRUE(pulse.running()) << pulse.log();
    const std::string path = temporaryFile("crescent_pulse_audio.raw");
    const std::string recordPath = path + ".record";
    pulse.record(path);
    CrescentChild child(Input::terminal, Output::pipe,
                        {{"SDL_AUDIODRIVER", "pulseaudio"},
                         {"PULSE_SERVER", pulse.server()},
                         {"PULSE_SINK", "crescent"},
                         {"CRESCENT_RECORD", recordPath}},
                        {}, CRESCENT_HELD_UP_BINARY);
    ASSERT_TRUE(awaitChirps(child, path, 300s)) << child.errors() << pulse.log();
    // The whole program stopped for 100 to 400 ms, twice each, 0.7 s apart.
    const int stops[] = {100, 200, 300, 400, 100, 200, 300, 400};
    for (const int milliseconds : stops) {
        std::this_thread::sleep_for(700ms);
        child.signal(SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        child.signal(SIGCONT);
    }
    std::this_thread::sleep_for(6s);
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(10s), 0);
    pulse.stopRecording();
    const std::vector<std::int16_t> samples = readSamples(path);
    const Record record = readRecord(recordPath);
    std::remove(path.c_str());
    std::remove(recordPath.c_str());

    // The renderer cut a tone only where the device went without, and moved the ones after;
    // the server played what the renderer made, with only its own silences added.
    expectTheChirpsInTheRecord(record);
    const std::vector<std::int16_t> rendered = replay(record, 2 * samples.size());
    EXPECT_EQ(stretchNotRendered(samples, rendered), std::nullopt);
    std::printf("%zu stretches of sound recorded, %zu rendered; ", stretchesOf(samples).size(),
                stretchesOf(rendered).size());
    printBreaks(record);
}

}  // namespace
}  // namespace crescent::testing
