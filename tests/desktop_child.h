// The real crescent program run as a child process, its standard streams wired to the test:
// standard input a pseudo-terminal, a pipe or the null device, standard output a pipe, a
// pseudo-terminal, the null device, a socket or a file.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace crescent::testing {

// `nullDevice`: as a desktop menu starts a program, in a session of its own with no
// controlling terminal and standard input on /dev/null.
enum class Input { terminal, pipe, nullDevice };
// `socket` is one end of a stream socket pair, as a desktop session's journal is; `file` a
// regular file of the test's (see `fileOutput`).
enum class Output { pipe, terminal, nullDevice, socket, file };

// Variables to set, or with no value to remove from the test's environment.
using Environment = std::map<std::string, std::optional<std::string>>;
using Arguments = std::vector<std::string>;
using Seconds = std::chrono::duration<double>;
using Clock = std::chrono::steady_clock;

inline Clock::time_point after(Seconds timeout) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
}

// Termios settings compared field by field, as `stty -g` would print them.
inline bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class CrescentChild {
public:
    // Starts `program` (crescent itself unless a test needs another build of it) with
    // `arguments` and the test's environment plus `environment` (which also overrides it).
    // Without a word otherwise it runs on SDL's dummy video and audio drivers.
    CrescentChild(Input input, Output output, const Environment& environment = {},
                  const Arguments& arguments = {}, const char* program = CRESCENT_BINARY) {
        const bool needsTerminal = input == Input::terminal || output == Output::terminal;
        const bool controllingTerminal =
            input == Input::terminal || (output == Output::terminal && input == Input::pipe);
        if (needsTerminal) {
            openpty(&terminalMaster_, &terminalSlave_, nullptr, nullptr, nullptr);
            tcgetattr(terminalSlave_, &settingsBefore_);
        }
        int inputPipe[2] = {-1, -1};
        int outputPipe[2] = {-1, -1};
        int errorPipe[2] = {-1, -1};
        if (input == Input::pipe) pipe(inputPipe);
        if (output == Output::pipe) pipe(outputPipe);
        if (output == Output::socket) socketpair(AF_UNIX, SOCK_STREAM, 0, outputPipe);
        if (output == Output::file) {
            outputFile_ = ::testing::TempDir() + "crescent_output_XXXXXX";
            outputPipe[1] = mkstemp(outputFile_.data());
        }
        if (output == Output::nullDevice) outputPipe[1] = open("/dev/null", O_WRONLY);
        pipe(errorPipe);

        Environment merged{{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            const auto equals = text.find('=');
            if (equals != std::string_view::npos &&
                !merged.contains(std::string(text.substr(0, equals)))) {
                merged.emplace(text.substr(0, equals), text.substr(equals + 1));
            }
        }
        for (const auto& [name, value] : environment) merged[name] = value;
        std::vector<std::string> strings;
        for (const auto& [name, value] : merged) {
            if (value) strings.push_back(name + "=" + *value);
        }
        std::vector<char*> envp;
        for (std::string& text : strings) envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);

        pid_ = fork();
        if (pid_ == 0) {
            if (needsTerminal || input == Input::nullDevice) setsid();
            if (controllingTerminal) ioctl(terminalSlave_, TIOCSCTTY, 0);
            const int nullDevice = open("/dev/null", O_RDONLY);
            const int inputs[] = {terminalSlave_, inputPipe[0], nullDevice};
            dup2(inputs[static_cast<int>(input)], STDIN_FILENO);
            dup2(output == Output::terminal ? terminalSlave_ : outputPipe[1], STDOUT_FILENO);
            dup2(errorPipe[1], STDERR_FILENO);
            closefrom(STDERR_FILENO + 1);
            execve(program, argv.data(), envp.data());
            _exit(127);
        }
        if (input == Input::pipe) {
            close(inputPipe[0]);
            inputFd_ = inputPipe[1];
        } else if (input == Input::terminal) {
            inputFd_ = terminalMaster_;
        }
        if (output == Output::terminal) {
            outputFd_ = terminalMaster_;
        } else {
            close(outputPipe[1]);
            outputFd_ = outputPipe[0];  // none for the null device and a file
        }
        close(errorPipe[1]);
        errorFd_ = errorPipe[0];
    }

    ~CrescentChild() {
        if (!status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {inputFd_, outputFd_, errorFd_}) {
            if (fd >= 0 && fd != terminalMaster_) close(fd);
        }
        if (terminalMaster_ >= 0) close(terminalMaster_);
        if (terminalSlave_ >= 0) close(terminalSlave_);
        if (!outputFile_.empty()) unlink(outputFile_.c_str());
    }

    CrescentChild(const CrescentChild&) = delete;
    CrescentChild& operator=(const CrescentChild&) = delete;

    // Bytes for standard input: typed into the terminal, or written into the pipe.
    void send(std::string_view bytes) { (void)!write(inputFd_, bytes.data(), bytes.size()); }
    // The end of a piped standard input.
    void closeInput() {
        if (inputFd_ != terminalMaster_) {
            close(inputFd_);
            inputFd_ = -1;
        }
    }
    // Closes the reading end of a piped standard output, as a reader that has gone does.
    void closeOutput() {
        close(outputFd_);
        outputFd_ = -1;
    }

    void signal(int number) { kill(pid_, number); }

    // Reads standard output until it contains `wanted` or `timeout` has passed.
    bool readUntil(std::string_view wanted, Seconds timeout) {
        const Clock::time_point end = after(timeout);
        while (output_.find(wanted) == std::string::npos) {
            if (Clock::now() >= end || !readSome(end)) return false;
        }
        return true;
    }

    // Waits for the program to end (reading its output meanwhile); its exit status, or
    // nothing when it has not ended within `timeout` or did not exit normally.
    std::optional<int> waitForExit(Seconds timeout) {
        const Clock::time_point end = after(timeout);
        while (!status_ && Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
                break;
            }
            readSome(std::min(end, Clock::now() + std::chrono::milliseconds(2)));
        }
        if (!status_) return std::nullopt;
        // What was written before the end is still in the pipe or the terminal.
        while (readSome(Clock::now() + std::chrono::milliseconds(50))) {
        }
        if (!WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }

    pid_t pid() const { return pid_; }
    bool killedBySignal() const { return status_ && WIFSIGNALED(*status_); }

    const std::string& output() const { return output_; }
    // What the program has written to its file so far, with `Output::file`.
    std::string fileOutput() const {
        std::ifstream file(outputFile_, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    const std::string& errors() const { return errors_; }

    // The pseudo-terminal's settings before the start and now.
    const termios& settingsBefore() const { return settingsBefore_; }
    termios settingsNow() const {
        termios now{};
        tcgetattr(terminalSlave_, &now);
        return now;
    }
    // Whether input typed into the terminal still waits to be read there.
    bool terminalInputWaiting() const {
        pollfd slave{terminalSlave_, POLLIN, 0};
        return poll(&slave, 1, 0) > 0;
    }
    // The pseudo-terminal's own end, for tools run on it (such as `stty -g`); -1 without one.
    int terminal() const { return terminalSlave_; }

private:
    // Reads what the program has written to standard output and error, waiting until `end`
    // at most; false when nothing more can come or nothing came.
    bool readSome(Clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd fds[2] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(std::max<std::int64_t>(0, left.count()))) <= 0) {
            return false;
        }
        bool got = false;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
            const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                (i == 0 ? output_ : errors_).append(buffer, static_cast<std::size_t>(count));
                got = true;
            }
        }
        return got;
    }

    pid_t pid_ = -1;
    int inputFd_ = -1;
    int outputFd_ = -1;
    int errorFd_ = -1;
    int terminalMaster_ = -1;
    int terminalSlave_ = -1;
    termios settingsBefore_{};
    std::optional<int> status_;
    std::string outputFile_;
    std::string output_;
    std::string errors_;
};

// Waits until the disk audio driver's file holds a sample that is not silent: the chirps have
// begun, and from then on the show spends its time waiting on its tones.
inline bool awaitChirps(CrescentChild& child, const std::string& path, Seconds timeout) {
    std::ifstream file;
    for (const Clock::time_point end = after(timeout); Clock::now() < end;) {
        child.readUntil("never printed", Seconds(0.5));
        if (!file.is_open()) {
            file.open(path, std::ios::binary);
            continue;
        }
        file.clear();
        std::int16_t sample = 0;
        while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
            if (sample != 0) return true;
        }
    }
    return false;
}

// What the program prints of the opening when its output is redirected.
inline const std::string lineEnd = "\r\n";
inline const std::string waitMessage = "ONE MOMENT PLEASE..." + lineEnd;
inline const std::string bar = std::string(39, '\xDB') + lineEnd;
inline constexpr int barCount = 191;

inline std::string bars(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += bar;
    return text;
}

// No display at all, as over SSH without forwarding: no variable names one, and no video driver
// is chosen, so SDL looks for one itself.
inline const Environment noDisplay{{"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt},
                                   {"SDL_VIDEODRIVER", std::nullopt}};

// A display named where no server listens: the first number from 99 on with neither a socket
// nor a lock file of a server.
inline Environment unreachableDisplay() {
    for (int number = 99;; ++number) {
        const std::string n = std::to_string(number);
        if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0) {
            return {{"DISPLAY", ":" + n},
                    {"WAYLAND_DISPLAY", std::nullopt},
                    {"SDL_VIDEODRIVER", std::nullopt}};
        }
    }
}

// The program ends within a tenth of a second of a signal; a loaded test machine must not make
// a test fail, so the tests allow more.
inline constexpr Seconds promptly = Seconds(2);
// Long enough for the opening's wait message and all of its bars on any machine.
inline constexpr Seconds openingTime = Seconds(120);

}  // namespace crescent::testing
