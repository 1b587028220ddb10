// The real program's sound, written to a file by SDL's disk audio driver or recorded from a
// PulseAudio server's null sink: the cricket chirps, their tones and rests measured in samples,
// with the show's thread held up and the whole program stopped.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "desktop_child.h"
#include "x_display.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

// What the program asks the device for: 16-bit mono at 48 kHz.
constexpr double sampleRate = 48000;
// Engine periods of 2048 counts of the 1193180 Hz timer clock, in samples.
constexpr double samplesPerPeriod = 2048.0 * sampleRate / 1193180.0;

// One chirp: twenty ticks of 10 periods and buzzes of 3 periods, back to back; then a rest of
// 99 periods. Two chirps and a rest of 198 periods make a pass of 916 periods.
constexpr double chirpPeriods = 20 * (10 + 3);
constexpr double chirpStartToChirpStart = chirpPeriods + 99;
constexpr double passPeriods = 2 * chirpStartToChirpStart + 198;
// Sound stops with a fade of 1.5 ms (72 samples) that begins at the boundary and whose last
// sample is already silent: 71 samples still sound after a tone's end.
constexpr double fadeTail = 71;

struct SoundRun {
    std::size_t first = 0;  // first sample that is not zero
    std::size_t end = 0;    // one past the last sample that is not zero
};

// Stretches of sound between stretches of exact digital silence.
std::vector<SoundRun> soundRuns(const std::vector<std::int16_t>& samples,
                                std::size_t shortestSilence) {
    std::vector<SoundRun> runs;
    std::size_t i = 0;
    while (i < samples.size()) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        SoundRun run{i, i + 1};
        std::size_t zeros = 0;
        for (++i; i < samples.size() && zeros < shortestSilence; ++i) {
            zeros = samples[i] == 0 ? zeros + 1 : 0;
            if (zeros == 0) run.end = i + 1;
        }
        runs.push_back(run);
    }
    return runs;
}

// Inside a chirp: the 4 kHz tick changes sign every 6 samples, the 40 Hz buzz holds its sign
// for hundreds. The lengths of the tick and buzz stretches, in the order they sound.
std::vector<std::size_t> toneLengths(const std::vector<std::int16_t>& samples, SoundRun chirp) {
    constexpr std::size_t longestTickHalfCycle = 20;
    std::vector<std::size_t> lengths;
    bool inBuzz = false;
    std::size_t toneStart = chirp.first;
    std::size_t i = chirp.first;
    while (i < chirp.end) {
        std::size_t j = i + 1;
        while (j < chirp.end && (samples[j] < 0) == (samples[i] < 0)) ++j;
        const bool buzz = j - i > longestTickHalfCycle;
        if (i != chirp.first && buzz != inBuzz) {
            lengths.push_back(i - toneStart);
            toneStart = i;
        }
        inBuzz = buzz;
        i = j;
    }
    lengths.push_back(chirp.end - toneStart);
    return lengths;
}

std::vector<std::int16_t> readSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// What the sound's renderer reported of the run (the held-up build writes it at the end):
// where a tone starts out of order, because it was moved, resumed after the engine ran dry or
// started out of silence; and where a tone stopped short, cut at a stall of the device.
struct Breaks {
    std::vector<std::int64_t> starts;  // the tone's first sample
    std::vector<std::int64_t> cuts;    // the tone's first sample not heard
};

Breaks readBreaks(const std::string& path) {
    Breaks breaks;
    std::ifstream file(path);
    std::string kind;
    std::int64_t sample = 0;
    while (file >> kind >> sample) (kind == "cut" ? breaks.cuts : breaks.starts).push_back(sample);
    return breaks;
}

struct Heard {
    std::vector<std::int16_t> samples;
    Breaks breaks;
};

// SDL's thread writes blocks of silence of its own while the device is still paused, before
// the program starts it, and the renderer counts only the samples it rendered: on a busy
// machine the file may start a block or more ahead of the renderer's count. The show's first
// sound is where the renderer logged its first start, and lines the two up.
void alignBreaksWithTheFile(Heard& heard) {
    const auto first = std::find_if(heard.samples.begin(), heard.samples.end(),
                                    [](std::int16_t sample) { return sample != 0; });
    if (first == heard.samples.end() || heard.breaks.starts.empty()) return;
    const std::int64_t ahead = (first - heard.samples.begin()) - heard.breaks.starts.front();
    ASSERT_GE(ahead, 0) << "the file's first sound comes before the renderer's first start";
    for (std::int64_t& sample : heard.breaks.starts) sample += ahead;
    for (std::int64_t& sample : heard.breaks.cuts) sample += ahead;
}

// A file of this test's own in the temporary folder: other builds' tests may run beside it.
std::string temporaryFile(const std::string& name) {
    return ::testing::TempDir() + name + "." + std::to_string(getpid());
}

// The chirps' tones in the order they sound, 10 periods for a tick and 3 for a buzz.
double tonePeriods(std::size_t index) {
    return index % 2 == 0 ? 10 : 3;
}

// A chirp's start, and whether the sound broke between it and the chirp before.
struct ChirpStart {
    std::size_t first;
    bool brokeBefore;
};

// SDL's disk driver writes the stream itself, so every stretch of sound is tones of the chirps,
// whole and in order: the rest of the chirp the last stretch left unfinished, or the start of
// the next chirp, each tone within 0.3 ms of its length (where a tone meets the next, a half
// cycle of the tick, 6 samples, can run into the buzz's stretch of one sign) and the stretch
// within a sample of its tones. Only exactly where the renderer says so may the sound break:
// a stretch may start inside a chirp at a tone it moved, resumed or started, and may end
// short where it cut a tone at a stall of the driver's thread. Returns the chirps' starts.
std::vector<ChirpStart> expectWholeTones(const Heard& heard) {
    const std::vector<std::int16_t>& samples = heard.samples;
    const auto listed = [](const std::vector<std::int64_t>& list, std::size_t sample) {
        return std::find(list.begin(), list.end(), static_cast<std::int64_t>(sample)) != list.end();
    };
    std::vector<ChirpStart> chirps;
    std::size_t next = 0;  // the first tone of the chirp not yet heard
    bool afterCut = false;
    bool broke = false;
    std::vector<SoundRun> runs = soundRuns(samples, 24);
    if (!runs.empty()) runs.pop_back();  // the one being written when the program stopped
    for (const SoundRun& run : runs) {
        SCOPED_TRACE("the stretch at sample " + std::to_string(run.first));
        if (next == 0) {
            // A rest the renderer moved breaks the sound too, between two stretches.
            const std::size_t previous = chirps.empty() ? 0 : chirps.back().first;
            broke = broke ||
                    std::any_of(heard.breaks.starts.begin() + (heard.breaks.starts.empty() ? 0 : 1),
                                heard.breaks.starts.end(), [&](std::int64_t sample) {
                                    return sample > static_cast<std::int64_t>(previous) &&
                                           sample <= static_cast<std::int64_t>(run.first);
                                });
            chirps.push_back({run.first, broke});
            broke = false;
        } else if (!afterCut) {
            broke = true;
            EXPECT_TRUE(listed(heard.breaks.starts, run.first))
                << "a chirp broke before tone " << next << " where nothing was moved";
        }
        // A cut tone stops at once, without a fade.
        const bool cut = listed(heard.breaks.cuts, run.end);
        afterCut = cut;
        broke = broke || cut;
        const std::vector<std::size_t> lengths = toneLengths(
            samples, {run.first, run.end - (cut ? 0 : static_cast<std::size_t>(fadeTail))});
        const std::size_t from = next;
        double periods = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const double expected = tonePeriods(next) * samplesPerPeriod;
            periods += tonePeriods(next++);
            if (cut && i + 1 == lengths.size()) {
                EXPECT_LT(static_cast<double>(lengths[i]), expected + 0.0003 * sampleRate);
            } else {
                EXPECT_NEAR(static_cast<double>(lengths[i]), expected, 0.0003 * sampleRate)
                    << "tone " << next - 1;
            }
            if (next == 40) next = 0;
        }
        if (!cut) {
            EXPECT_NEAR(static_cast<double>(run.end - run.first) - fadeTail,
                        periods * samplesPerPeriod, 1.0)
                << "tones " << from << " to " << from + lengths.size() - 1;
        }
    }
    return chirps;
}

// The chirps' starts keep their exact rests between them, counted from a group's first chirp:
// 20 x 13 + 99 periods from a pass's first chirp to its second, 198 more to the next pass's
// first, and after a group's two passes, 33 k more for a whole k from 5 to 24, unless the
// sound broke in between.
void expectExactRests(const std::vector<ChirpStart>& chirps) {
    for (std::size_t i = 1; i < chirps.size(); ++i) {
        if (chirps[i].brokeBefore) continue;
        const double distance =
            static_cast<double>(chirps[i].first - chirps[i - 1].first) / samplesPerPeriod;
        double periods = i % 2 == 1 ? chirpStartToChirpStart : passPeriods - chirpStartToChirpStart;
        if (i % 4 == 0) {
            const double k = std::round((distance - periods) / 33);
            EXPECT_TRUE(k >= 5 && k <= 24) << "chirp " << i << ": " << distance << " periods";
            periods += 33 * k;
        }
        EXPECT_NEAR(distance * samplesPerPeriod, periods * samplesPerPeriod, 1.0) << "chirp " << i;
    }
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
// writes it to a file. The program is the held-up build, which also writes what its renderer
// reported.
Heard chirpsHeard(const std::string& name, std::size_t wanted, Arguments arguments = {},
                  const ProgramStart& start = inAWindow) {
    const std::string path = temporaryFile(name);
    const std::string breaksPath = path + ".breaks";
    std::remove(path.c_str());
    arguments.insert(arguments.begin(), "--breaks=" + breaksPath);
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    Environment environment{{"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILE", path},
                            {"SDL_DISKAUDIODELAY", start.blockMilliseconds}};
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
    heard.breaks = readBreaks(breaksPath);
    alignBreaksWithTheFile(heard);
    std::remove(path.c_str());
    std::remove(breaksPath.c_str());
    return heard;
}

// Chirp, chirp, then the next pass's first chirp, each whole, with exact silence between; a
// busy machine may only move a tone, or cut one at a stall of the driver's thread, where the
// renderer says it did.
void expectAWholeFirstPass(const ProgramStart& start) {
    // A pass and the start of the next.
    const auto passSamples = static_cast<std::size_t>(passPeriods * samplesPerPeriod);
    const Heard heard = chirpsHeard("crescent_disk_audio.raw", passSamples + 48000, {}, start);
    const std::vector<ChirpStart> chirps = expectWholeTones(heard);
    ASSERT_GE(chirps.size(), 3u) << heard.samples.size() << " samples";
    expectExactRests(chirps);
    std::printf("%zu tones moved or resumed, %zu cut\n", heard.breaks.starts.size() - 1,
                heard.breaks.cuts.size());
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
    const std::vector<ChirpStart> chirps = expectWholeTones(heard);
    ASSERT_GE(chirps.size(), 6u);
    expectExactRests(chirps);
    // The first stall of 100 ms moves a tone and raises the latency; the 500 ms one is longer
    // than the latency may grow, and breaks the sound again.
    EXPECT_GE(heard.breaks.starts.size(), 1u + 2u);
}

// What a real device played, which adds its own gaps to the sound: inside every stretch, the
// ticks and buzzes alternate, each whole (within 0.3 ms); only a stretch's first and last
// tones, where it meets a gap, may be short. Returns how many gaps cut a tone, on either side.
std::size_t gapsThatCutATone(const std::vector<std::int16_t>& samples) {
    const double tolerance = 0.0003 * sampleRate;
    const auto isTone = [&](std::size_t length, double periods) {
        return std::abs(static_cast<double>(length) - periods * samplesPerPeriod) <= tolerance;
    };
    const auto isTick = [&](std::size_t length) { return isTone(length, 10); };
    const auto isBuzz = [&](std::size_t length) { return isTone(length, 3); };
    std::size_t cut = 0;
    bool lastEndedShort = false;
    std::vector<SoundRun> runs = soundRuns(samples, 24);
    if (!runs.empty()) runs.pop_back();  // the one being recorded when the program stopped
    for (const SoundRun& run : runs) {
        SCOPED_TRACE("the stretch at sample " + std::to_string(run.first));
        const std::vector<std::size_t> lengths =
            toneLengths(samples, {run.first, run.end - static_cast<std::size_t>(fadeTail)});
        for (std::size_t i = 1; i + 1 < lengths.size(); ++i) {
            EXPECT_TRUE(isTick(lengths[i]) || isBuzz(lengths[i]))
                << "tone " << i << " of " << lengths.size();
            if (i + 2 < lengths.size()) {
                EXPECT_NE(isTick(lengths[i]), isTick(lengths[i + 1]))
                    << "tones " << i << " and " << i + 1 << " of " << lengths.size();
            }
        }
        const bool startsShort = !isTick(lengths.front()) && !isBuzz(lengths.front());
        const bool endsShort = !isTick(lengths.back()) && !isBuzz(lengths.back());
        // A stretch that is nothing but what a device held of a tone belongs to its gap.
        if (startsShort && !lastEndedShort) ++cut;
        if (endsShort && !(lengths.size() == 1 && lastEndedShort)) ++cut;
        lastEndedShort = endsShort;
    }
    return cut;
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

TEST(DesktopSound, ThroughPulseAudioAStoppedProgramCutsOnlyTheToneSoundingAtTheStop) {
    if (!PulseServer::installed()) {
        GTEST_SKIP() << "PulseAudio (pulseaudio and parec) is not installed: nothing to play to";
    }
    PulseServer pulse;
    ASSERT_TRUE(pulse.running()) << pulse.log();
    const std::string path = temporaryFile("crescent_pulse_audio.raw");
    const std::string breaksPath = path + ".breaks";
    pulse.record(path);
    CrescentChild child(Input::terminal, Output::pipe,
                        {{"SDL_AUDIODRIVER", "pulseaudio"},
                         {"PULSE_SERVER", pulse.server()},
                         {"PULSE_SINK", "crescent"}},
                        {"--breaks=" + breaksPath}, CRESCENT_HELD_UP_BINARY);
    ASSERT_TRUE(awaitChirps(child, path, 300s)) << child.errors() << pulse.log();
    // The whole program stopped for 100 to 400 ms, twice each, 0.7 s apart.
    const int stops[] = {100, 200, 300, 400, 100, 200, 300, 400};
    for (const int milliseconds : stops) {
        std::this_thread::sleep_for(700ms);
        child.signal(SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        child.signal(SIGCONT);
    }
    std::this_thread::sleep_for(3s);
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(10s), 0);
    pulse.stopRecording();
    Heard heard{readSamples(path), readBreaks(breaksPath)};
    std::remove(path.c_str());
    std::remove(breaksPath.c_str());

    // Every tone whole but where the stops cut the sound: no more such gaps than stops, and
    // than the stalls the renderer reported beyond them.
    const std::size_t gaps = gapsThatCutATone(heard.samples);
    const std::size_t stalls = heard.breaks.cuts.size();
    EXPECT_LE(gaps, std::size(stops) + (stalls > std::size(stops) ? stalls - std::size(stops) : 0));
    const std::vector<SoundRun> runs = soundRuns(heard.samples, 24);
    EXPECT_GE(runs.size(), 12u);
    std::printf("%zu gaps cut a tone; ", gaps);
    std::printf("%zu stretches, %zu tones cut at stalls, %zu moved, resumed or started\n",
                runs.size(), heard.breaks.cuts.size(), heard.breaks.starts.size());
}

}  // namespace
}  // namespace crescent::testing
