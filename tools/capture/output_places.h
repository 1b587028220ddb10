// Makes sure every place the capture writes to can be written, before the show runs.
#pragma once

#include <filesystem>
#include <vector>

#include "capture/capture_options.h"

namespace crescent::capture {

// Checks DIR and the video file's folder (each an existing writable folder, or one that can
// be made inside the nearest existing writable folder), that the video file, if it exists, is
// no folder and is not DIR or around it, and that no name the run writes in DIR is a folder.
// Throws ArgumentError and writes nothing when any check fails; otherwise makes the missing
// folders and returns them, the outermost first.
std::vector<std::filesystem::path> prepareOutputPlaces(const CaptureOptions& options);

// Removes the folders prepareOutputPlaces made, those still empty, the innermost first: a run
// that fails leaves the places as it found them.
void removeMadeFolders(const std::vector<std::filesystem::path>& made);

}  // namespace crescent::capture
