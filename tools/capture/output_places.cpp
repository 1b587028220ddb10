#include "capture/output_places.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "capture/capture_error.h"
#include "show/scene_table.h"

namespace crescent::capture {

namespace {

namespace fs = std::filesystem;

struct Place {
    std::string argument;
    fs::path folder;
};

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

bool writableFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

fs::path normalAbsolute(const fs::path& path) {
    return fs::absolute(path).lexically_normal();
}

// The folder itself when it exists, else the nearest ancestor that does.
fs::path nearestExisting(const fs::path& folder) {
    fs::path path = normalAbsolute(folder);
    std::error_code error;
    while (!fs::exists(path, error) && path.has_relative_path()) path = path.parent_path();
    return path;
}

void checkFolder(const Place& place) {
    const fs::path existing = nearestExisting(place.folder);
    if (writableFolder(existing)) return;
    std::error_code error;
    const bool isFolder = fs::is_directory(existing, error);
    if (existing == normalAbsolute(place.folder)) {
        throw ArgumentError(place.argument + ": " + quoted(place.folder) +
                            (isFolder ? " is not writable" : " is not a folder"));
    }
    throw ArgumentError(place.argument + ": cannot make " + quoted(place.folder) + ": " +
                        quoted(existing) + (isFolder ? " is not writable" : " is not a folder"));
}

// What the path names, through every link that exists: two arguments naming the same place
// come out equal.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
    return error ? normalAbsolute(path) : canonical.lexically_normal();
}

bool within(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// The files the run writes into DIR must each be free to take their name: none may be a
// folder, or the video itself.
void checkOutputNames(const CaptureOptions& options, const std::string& argument) {
    std::vector<std::string> names{"checkpoints.tsv", "tones.tsv", "sound.wav"};
    for (int repetition = 1; repetition <= options.repetitions; ++repetition) {
        for (const CheckpointRow& checkpoint : checkpointRows) {
            const std::string name =
                "r" + std::to_string(repetition) + "-" + std::string(checkpoint.name);
            names.insert(names.end(), {name + ".raw", name + ".png"});
        }
    }
    for (const std::string& name : names) {
        std::error_code error;
        if (fs::is_directory(options.outDir / name, error)) {
            throw ArgumentError(argument + ": " + quoted(options.outDir / name) +
                                " is a folder, where the capture writes a file");
        }
    }
}

// The video must be none of DIR's files, nor DIR or a folder around it.
void checkVideoApart(const CaptureOptions& options) {
    const fs::path video = resolved(*options.video);
    const fs::path out = resolved(options.outDir);
    if (video == out || within(out, video)) {
        throw ArgumentError("--video " + options.video->string() + ": " + quoted(*options.video) +
                            " is also where --out " + options.outDir.string() + " writes");
    }
}

// The folders that do not exist yet on the way to `folder`, the outermost first.
std::vector<fs::path> missingFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path path = normalAbsolute(folder);
         !fs::exists(path, error) && path.has_relative_path(); path = path.parent_path()) {
        missing.insert(missing.begin(), path);
    }
    return missing;
}

}  // namespace

std::vector<fs::path> prepareOutputPlaces(const CaptureOptions& options) {
    std::vector<Place> places{{"--out " + options.outDir.string(), options.outDir}};
    checkOutputNames(options, places.front().argument);
    if (options.video) {
        const std::string argument = "--video " + options.video->string();
        std::error_code error;
        if (fs::is_directory(*options.video, error)) {
            throw ArgumentError(argument + ": " + quoted(*options.video) + " is a folder");
        }
        checkVideoApart(options);
        if (fs::exists(*options.video, error) && ::access(options.video->c_str(), W_OK) != 0) {
            throw ArgumentError(argument + ": " + quoted(*options.video) + " is not writable");
        }
        const fs::path folder = options.video->parent_path();
        places.push_back({argument, folder.empty() ? fs::path(".") : folder});
    }
    for (const Place& place : places) checkFolder(place);
    std::vector<fs::path> made;
    for (const Place& place : places) {
        const std::vector<fs::path> missing = missingFolders(place.folder);
        std::error_code error;
        fs::create_directories(place.folder, error);
        if (error) {
            removeMadeFolders(made);
            throw ArgumentError(place.argument + ": cannot make " + quoted(place.folder) + ": " +
                                error.message());
        }
        made.insert(made.end(), missing.begin(), missing.end());
    }
    return made;
}

void removeMadeFolders(const std::vector<fs::path>& made) {
    // The innermost first, so that each is empty when its turn comes.
    std::for_each(made.rbegin(), made.rend(), [](const fs::path& folder) {
        std::error_code ignored;
        fs::remove(folder, ignored);  // only while empty: nothing of anyone else's goes
    });
}

}  // namespace crescent::capture
