// crescent --terminal in tmux: the picture in half-block cells at 4:3, following the pane's
// size, in the colours of the capture tool's picture; Escape ends it with the credit line and
// the terminal's settings as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/terminal/cell_picture.h"
#include "capture_testing.h"
#include "captured_picture.h"

namespace crescent::terminal {
namespace {

using namespace std::chrono_literals;
using capture::test_support::freshFolder;
using capture::test_support::readFile;
using testing::Colour;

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

// A half block on the pane: its column, and its upper (foreground) and lower (background)
// colours.
struct Cell {
    int column = 0;
    Colour upper;
    Colour lower;
};

// The half blocks of one line of `capture-pane -e -p`, whose colours come as SGR sequences
// (38;2;R;G;B and 48;2;R;G;B, alone or together, 0 or 39 and 49 for the defaults).
std::vector<Cell> cellsOf(const std::string& line) {
    std::vector<Cell> cells;
    Colour foreground;
    Colour background;
    int column = 0;
    for (std::size_t at = 0; at < line.size();) {
        if (line.compare(at, 2, "\x1b[") == 0) {
            const std::size_t end = line.find('m', at);
            if (end == std::string::npos) break;
            std::vector<int> numbers;
            std::istringstream parameters(line.substr(at + 2, end - at - 2));
            for (std::string number; std::getline(parameters, number, ';');)
                numbers.push_back(number.empty() ? 0 : std::stoi(number));
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                if ((numbers[i] == 38 || numbers[i] == 48) && i + 4 < numbers.size() &&
                    numbers[i + 1] == 2) {
                    (numbers[i] == 38 ? foreground : background) =
                        Colour{numbers[i + 2], numbers[i + 3], numbers[i + 4]};
                    i += 4;
                } else if (numbers[i] == 0 || numbers[i] == 39 || numbers[i] == 49) {
                    if (numbers[i] != 49) foreground = {};
                    if (numbers[i] != 39) background = {};
                }
            }
            at = end + 1;
            continue;
        }
        if (line.compare(at, 3, "\u2580") == 0) cells.push_back({column, foreground, background});
        // One column for each character, whatever its length in UTF-8.
        do {
            ++at;
        } while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80);
        ++column;
    }
    return cells;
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

// The backdrop the capture tool draws, through the cell layout's sampling: cell (x, y) shows
// column (2x + 1) * 320 / (2 * columns) of rows (4y + 1) * 200 / (4 * rows) (upper half) and
// (4y + 3) * 200 / (4 * rows) (lower half). Only the cells the fan never draws on are
// compared, so the pane may be read at any moment until the wipe.
TEST(TerminalInTmux, TheCellsShowTheCapturedPicturesColoursAtTheSameMoment) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const std::optional<testing::CapturedPicture> backdrop =
        testing::capturedBackdrop(testing::Bars::skipped);
    ASSERT_TRUE(backdrop) << "the capture tool wrote no backdrop";
    const CellLayout layout = cellLayoutFor(80, 24);
    struct Expected {
        int row;
        Cell cell;
    };
    std::vector<Expected> still;
    for (int y = 0; y < layout.rows; ++y) {
        const int upper = (4 * y + 1) * 200 / (4 * layout.rows);
        const int lower = (4 * y + 3) * 200 / (4 * layout.rows);
        for (int x = 0; x < layout.columns; ++x) {
            const int column = (2 * x + 1) * 320 / (2 * layout.columns);
            if (testing::fanReaches(column, upper) || testing::fanReaches(column, lower)) continue;
            still.push_back(
                {layout.top + y,
                 {layout.left + x, backdrop->at(column, upper), backdrop->at(column, lower)}});
        }
    }
    ASSERT_GT(still.size(), static_cast<std::size_t>(layout.columns * layout.rows / 2));

    Tmux tmux(80, 24);
    ASSERT_TRUE(tmux.awaitLines([&](const auto& lines) { return showsLayout(lines, layout); }));
    // A key skips the bars, as the capture's space did.
    tmux.run("send-keys Space");
    // What differed when the pane came closest, for the failure's message.
    std::string closest;
    std::size_t fewest = still.size() + 1;
    const bool same = tmux.awaitLines([&](const auto&) {
        std::vector<std::vector<Cell>> rows;
        std::istringstream pane(tmux.run("capture-pane -e -p"));
        for (std::string line; std::getline(pane, line);) rows.push_back(cellsOf(line));
        std::string differences;
        std::size_t count = 0;
        for (const Expected& expected : still) {
            const auto& row = rows.size() > static_cast<std::size_t>(expected.row)
                                  ? rows[static_cast<std::size_t>(expected.row)]
                                  : std::vector<Cell>{};
            const auto cell = std::find_if(row.begin(), row.end(), [&](const Cell& c) {
                return c.column == expected.cell.column;
            });
            if (cell != row.end() && cell->upper == expected.cell.upper &&
                cell->lower == expected.cell.lower)
                continue;
            if (++count > 5) continue;
            std::ostringstream text;
            text << "line " << expected.row << ", column " << expected.cell.column << ": ";
            if (cell == row.end()) {
                text << "no cell";
            } else {
                text << cell->upper << " over " << cell->lower;
            }
            text << " where " << expected.cell.upper << " over " << expected.cell.lower
                 << " was expected\n";
            differences += text.str();
        }
        if (count < fewest) {
            fewest = count;
            closest = std::to_string(count) + " cells differ, among them:\n" + differences;
        }
        return count == 0;
    });
    EXPECT_TRUE(same) << closest;
}

}  // namespace
}  // namespace crescent::terminal
