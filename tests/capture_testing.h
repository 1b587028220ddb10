// What the capture tool's tests share: scratch folders of their own, files read whole, and
// runs of the real binary.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace crescent::capture::test_support {

// This process's corner of the temporary folder, removed when the tests are over.
inline std::filesystem::path scratchRoot() {
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("crescent-capture-test-" + std::to_string(::getpid()));
    return root;
}

class RemoveScratch : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(scratchRoot()); }
};

inline const auto* const removeScratch = ::testing::AddGlobalTestEnvironment(new RemoveScratch);

// A folder of its own for each use.
inline std::filesystem::path freshFolder(const std::string& name) {
    const std::filesystem::path folder = scratchRoot() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The unsigned number of `size` bytes at `at`, least significant first, as files of
// little-endian numbers hold them.
inline std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Runs the real binary through the shell, started by `launcher` (by default the shell's exec);
// standard output and error land in `scratch`.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline ToolRun runTool(const std::vector<std::string>& arguments,
                       const std::filesystem::path& scratch, std::string_view launcher = "exec") {
    std::string command = std::string(launcher) + " '" CRESCENT_CAPTURE_TOOL "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " >'" + (scratch / "stdout").string() + "' 2>'" + (scratch / "stderr").string() +
               "' </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(scratch / "stdout"),
            readFile(scratch / "stderr")};
}

}  // namespace crescent::capture::test_support
