// Makes sure every place the capture writes to can be written, before the show runs.
#pragma once

#include "capture/capture_options.h"

namespace crescent::capture {

// Checks DIR and the video file's folder (each an existing writable folder, or one that can
// be made inside the nearest existing writable folder) and that the video file, if it exists,
// is no folder. Throws ArgumentError and writes nothing when any check fails; otherwise makes
// the missing folders.
void prepareOutputPlaces(const CaptureOptions& options);

}  // namespace crescent::capture
