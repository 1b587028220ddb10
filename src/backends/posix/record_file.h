// The run's record (shared::ShowRecord), for the tests that judge the show by what it did.
#pragma once

#include <memory>

#include "backends/shared/show_record.h"

namespace crescent::posix {

// Kept when the environment's CRESCENT_RECORD names a file, which it replaces, a line written
// out as each thing happens; nothing when the variable is unset or empty, or (with one line on
// standard error) when the file cannot be made.
std::unique_ptr<shared::ShowRecord> recordAskedFor();

}  // namespace crescent::posix
