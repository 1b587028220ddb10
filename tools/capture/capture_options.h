// What the command line asks for, and the parsing that checks every argument before anything
// is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "platform/platform.h"
#include "show/scene_table.h"

namespace crescent::capture {

// Sound is written as one WAV file, whose sizes are 32-bit: a hundred repetitions stay well
// within them.
inline constexpr int maxRepetitions = 100;

// What the command line asks the tool to do: the usage and the version are printed without
// anything else being checked.
enum class CaptureRequest { run, help, version };

// A scene of the show: the checkpoint that ends it, in a repetition.
struct SceneMark {
    int repetition = 1;
    Checkpoint checkpoint = Checkpoint::bars;
    // clang-tidy 14 takes the defaulted comparison's 0 for a null pointer.
    auto operator<=>(const SceneMark&) const = default;  // NOLINT(modernize-use-nullptr)
};

struct CaptureOptions {
    CaptureRequest request = CaptureRequest::run;
    std::filesystem::path outDir;
    int repetitions = 1;
    // Key poll number (1-based over the whole run) -> the entry that is alone in the
    // type-ahead queue just before that poll.
    std::map<std::int64_t, platform::KeyEntry> keys;
    std::optional<std::filesystem::path> video;
    // The clip: from the start of one scene, until the end of another (see clip.h).
    std::optional<SceneMark> from;
    std::optional<SceneMark> until;
};

// Parses the arguments after the program name; throws ArgumentError naming the argument at
// fault. --help or --version ends the parsing with that request. Touches no file.
CaptureOptions parseArguments(std::span<const std::string_view> arguments);

// The usage text, several lines, each ending in a line end.
std::string_view usage();

// "crescent-capture 1.1.0" and a line end.
std::string_view versionText();

}  // namespace crescent::capture
