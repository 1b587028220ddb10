#include "capture/output_places.h"

#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "capture/capture_error.h"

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

}  // namespace

void prepareOutputPlaces(const CaptureOptions& options) {
    std::vector<Place> places{{"--out " + options.outDir.string(), options.outDir}};
    if (options.video) {
        const std::string argument = "--video " + options.video->string();
        std::error_code error;
        if (fs::is_directory(*options.video, error)) {
            throw ArgumentError(argument + ": " + quoted(*options.video) + " is a folder");
        }
        if (fs::exists(*options.video, error) && ::access(options.video->c_str(), W_OK) != 0) {
            throw ArgumentError(argument + ": " + quoted(*options.video) + " is not writable");
        }
        const fs::path folder = options.video->parent_path();
        places.push_back({argument, folder.empty() ? fs::path(".") : folder});
    }
    for (const Place& place : places) checkFolder(place);
    for (const Place& place : places) {
        std::error_code error;
        fs::create_directories(place.folder, error);
        if (error) {
            throw ArgumentError(place.argument + ": cannot make " + quoted(place.folder) + ": " +
                                error.message());
        }
    }
}

}  // namespace crescent::capture
