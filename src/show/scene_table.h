// The show in one table: each scene of a repetition in the order it runs, with its name, the
// code unit the failure report names it by and the moments an observer can watch for in it;
// and the show's other code units. A new scene is a row here, its function in scenes.h and a
// file of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "show/scenes.h"

namespace crescent {

// A code unit of the show: the number the failure report gives it (the first half of "at
// address 0005:012C") and the source file that holds it. Numbers stay with their units
// whatever the files are called: each file of the show checks at compile time that it is
// listed here (`isShowFile`), so a file renamed without its row does not build.
struct CodeUnit {
    std::uint16_t number = 0;
    std::string_view file;
};

// The named moments of the show, in the order a repetition reaches them.
enum class Checkpoint : std::uint8_t {
    bars,
    backdrop,
    fan,
    wipe,
    mirror1,
    mirror2,
    mirror3,
    moon,
    sky,
    chirps,
};

struct CheckpointRow {
    Checkpoint checkpoint;
    std::string_view name;  // what the capture's files, options and progress call it
};

inline constexpr std::array<CheckpointRow, 10> checkpointRows{{
    {Checkpoint::bars, "bars"},
    {Checkpoint::backdrop, "backdrop"},
    {Checkpoint::fan, "fan"},
    {Checkpoint::wipe, "wipe"},
    {Checkpoint::mirror1, "mirror1"},
    {Checkpoint::mirror2, "mirror2"},
    {Checkpoint::mirror3, "mirror3"},
    {Checkpoint::moon, "moon"},
    {Checkpoint::sky, "sky"},
    {Checkpoint::chirps, "chirps"},
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < checkpointRows.size(); ++i) {
            if (static_cast<std::size_t>(checkpointRows[i].checkpoint) != i) return false;
        }
        return true;
    }(),
    "the rows are in the order of the checkpoints");

constexpr std::string_view checkpointName(Checkpoint checkpoint) {
    return checkpointRows[static_cast<std::size_t>(checkpoint)].name;
}

// The checkpoint of that name, for what reads names (the capture's options).
constexpr std::optional<Checkpoint> checkpointNamed(std::string_view name) {
    for (const CheckpointRow& row : checkpointRows) {
        if (row.name == name) return row.checkpoint;
    }
    return std::nullopt;
}

// The last checkpoint of a repetition: where each one ends, whether its chirps ran out or a
// key cut them short.
inline constexpr Checkpoint lastCheckpoint = checkpointRows.back().checkpoint;

struct Scene {
    std::string_view name;  // what the capture's usage calls it
    void (*run)(Machine& machine);
    CodeUnit unit;
    // The scene's moments, in order: from `firstCheckpoint` to `lastCheckpoint`.
    Checkpoint firstCheckpoint;
    Checkpoint lastCheckpoint;
};

inline constexpr std::array<Scene, 5> scenes{{
    {"opening", opening, {4, "opening.cpp"}, Checkpoint::bars, Checkpoint::backdrop},
    {"fan and wipe", fanAndWipe, {5, "fan.cpp"}, Checkpoint::fan, Checkpoint::wipe},
    {"mirror pictures",
     mirrorPictures,
     {6, "mirror.cpp"},
     Checkpoint::mirror1,
     Checkpoint::mirror3},
    {"night sky", nightSky, {7, "night_sky.cpp"}, Checkpoint::moon, Checkpoint::sky},
    {"cricket chirps", cricketChirps, {8, "chirps.cpp"}, Checkpoint::chirps, Checkpoint::chirps},
}};

// The show's units that are no scene: what runs the scenes and what they all use. The exit
// path, once part of the key check's unit, keeps its number after the scenes so that no other
// unit's number moves.
inline constexpr std::array<CodeUnit, 4> sharedShowUnits{{
    {1, "run_show.cpp"},
    {2, "check_keys.cpp"},
    {3, "busy_delay.cpp"},
    {9, "exit_path.cpp"},
}};

constexpr std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The report number of the show's unit in the file at `path`; 0 for code outside the show.
constexpr std::uint16_t reportUnitOf(std::string_view path) {
    for (const Scene& scene : scenes) {
        if (scene.unit.file == baseName(path)) return scene.unit.number;
    }
    for (const CodeUnit& unit : sharedShowUnits) {
        if (unit.file == baseName(path)) return unit.number;
    }
    return 0;
}

constexpr bool isShowFile(std::string_view path) {
    return reportUnitOf(path) != 0;
}

}  // namespace crescent
