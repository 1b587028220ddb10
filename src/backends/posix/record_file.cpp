/*
 * Builds the run's record around a callback that appends each line to the file named in the
 * environment; a null result means no record is kept.
 */
#include "backends/posix/record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace crescent::posix {

std::unique_ptr<shared::ShowRecord> recordAskedFor() {
    const char* path = std::getenv("CRESCENT_RECORD");
    if (path == nullptr || *path == '\0') return nullptr;
    std::FILE* opened = std::fopen(path, "w");
    if (opened == nullptr) {
        std::fprintf(stderr, "crescent: cannot write the record to '%s' (%s)\n", path,
                     std::strerror(errno));
        return nullptr;
    }
    // Written through at once: a test reads the record while the show runs.
    const std::shared_ptr<std::FILE> file(opened, &std::fclose);
    // The callback holds its own share of `file`, so the stream outlives this function and closes
    // when the last copy goes.
    return std::make_unique<shared::ShowRecord>([file](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), file.get());
        std::fputc('\n', file.get());
        std::fflush(file.get());
    });
}

}  // namespace crescent::posix
