// crescent --terminal in tmux: the picture in half-block cells at 4:3, following the pane's
// size; Escape ends it with the credit line and the terminal's settings as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/terminal/cell_picture.h"
#include "capture_testing.h"

namespace crescent::terminal {
namespace {

using namespace std::chrono_literals;
using capture::test_support::freshFolder;
using capture::test_support::readFile;

std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// A tmux server of the test's own, with one pane running the program.
class Tmux {
public:
    Tmux(int columns, int rows) : folder_(freshFolder("tmux")) {
        const std::string stty = "stty -a";
        const std::string script = stty + " > " + (folder_ / "before").string() + "; '" +
                                   CRESCENT_BINARY + "' --terminal --mute; echo EXIT=$?; " + stty +
                                   " > " + (folder_ / "after").string() + "; sleep 60";
        run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " \"" +
            script + "\"");
    }
    ~Tmux() { run("kill-server"); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    std::string run(const std::string& arguments) const {
        return output("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        std::istringstream text(run("capture-pane -p"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // Waits until `holds` holds for the pane's lines.
    template <typename Condition>
    bool awaitLines(Condition holds) const {
        for (const auto end = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(100ms)) {
            if (holds(lines())) return true;
        }
        return false;
    }
    std::string file(const char* name) const { return readFile(folder_ / name); }

private:
    const std::filesystem::path folder_;
    const std::string socket_ = "crescent-test-" + std::to_string(getpid());
};

int halfBlocks(const std::string& line) {
    int count = 0;
    for (std::size_t at = line.find("\u2580"); at != std::string::npos;
         at = line.find("\u2580", at + 1))
        ++count;
    return count;
}

// Whether the pane shows the picture as the layout for its size places it: every row of the
// layout a run of its columns of cells, after its left margin.
bool showsLayout(const std::vector<std::string>& lines, const CellLayout& layout) {
    if (static_cast<int>(lines.size()) < layout.top + layout.rows) return false;
    for (int y = 0; y < layout.rows; ++y) {
        const std::string& line = lines[static_cast<std::size_t>(layout.top + y)];
        if (halfBlocks(line) != layout.columns) return false;
        if (line.find("\u2580") != static_cast<std::size_t>(layout.left)) return false;
    }
    return true;
}

bool haveTmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

TEST(TerminalInTmux, ThePictureFollowsThePanesSizeAndEscapeEndsWithTheTerminalAsItWas) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Tmux tmux(80, 24);
    EXPECT_TRUE(tmux.awaitLines([](const auto& lines) {
        return showsLayout(lines, cellLayoutFor(80, 24));
    })) << "no picture of 64 x 24 cells at 80 x 24";
    tmux.run("resize-window -x 120 -y 30");
    EXPECT_TRUE(tmux.awaitLines([](const auto& lines) {
        return showsLayout(lines, cellLayoutFor(120, 30));
    })) << "the picture did not follow the pane to 120 x 30";
    // Every cell in 24-bit colour.
    EXPECT_NE(tmux.run("capture-pane -p -e").find("\x1b[38;2;"), std::string::npos);
    tmux.run("send-keys Escape");
    EXPECT_TRUE(tmux.awaitLines([](const auto& lines) {
        for (const std::string& line : lines) {
            if (line == "EXIT=0") return true;
        }
        return false;
    })) << "Escape did not end the show";
    const std::vector<std::string> lines = tmux.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Crescent, a graphics and sound show. Thanks for watching!"),
              lines.end());
    // The picture went with the other screen: no cell of it on the pane or in its history,
    // though the pane grew while it was shown.
    const std::string left = tmux.run("capture-pane -p -S -");
    EXPECT_EQ(halfBlocks(left), 0) << left;
    ASSERT_TRUE(tmux.awaitLines([&](const auto&) { return !tmux.file("after").empty(); }));
    // All but the first line, which gives the size the pane was changed to.
    const auto settings = [](const std::string& stty) { return stty.substr(stty.find('\n')); };
    EXPECT_EQ(settings(tmux.file("after")), settings(tmux.file("before")));
}

}  // namespace
}  // namespace crescent::terminal
