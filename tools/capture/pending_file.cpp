#include "capture/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "capture/capture_error.h"

namespace crescent::capture {

namespace {

std::string cannotWrite(const std::filesystem::path& path, const std::string& reason) {
    return "cannot write '" + path.string() + "': " + reason;
}

// The permissions a new file gets here: everyone's read and write, less the process's mask.
mode_t newFileMode() {
    // The mask can only be read by setting it, so it is read once, with the first pending
    // file: the run's tables, made before the video's encoder starts any thread.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path final) : final_(std::move(final)) {
    // mkstemp makes a name nobody else has and opens it exclusively, so nothing planted under
    // a guessable name can redirect the write.
    const std::string pattern =
        (final_.parent_path() / ("." + final_.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) throw CaptureError(cannotWrite(final_, std::strerror(errno)));
    temporary_ = name.data();
    const bool modeSet = ::fchmod(descriptor, newFileMode()) == 0;
    const int modeError = errno;
    ::close(descriptor);
    if (!modeSet) {
        std::filesystem::remove(temporary_);
        throw CaptureError(cannotWrite(final_, std::strerror(modeError)));
    }
}

PendingFile::~PendingFile() {
    if (committed_) return;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

void PendingFile::commit() {
    std::error_code error;
    std::filesystem::rename(temporary_, final_, error);
    if (error) throw CaptureError(cannotWrite(final_, error.message()));
    committed_ = true;
}

OutputName PendingFiles::add(const std::filesystem::path& final) {
    files_.push_back(std::make_unique<PendingFile>(final));
    return files_.back()->name();
}

void PendingFiles::commit() {
    for (const std::unique_ptr<PendingFile>& file : files_) file->commit();
}

}  // namespace crescent::capture
