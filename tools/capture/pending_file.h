// A file written under a temporary name in its final folder and renamed into place only once
// it is complete, so that a run that fails leaves nothing under the final name.
#pragma once

#include <filesystem>

namespace crescent::capture {

class PendingFile {
public:
    // Creates an empty file of a fresh hidden name beside `final`, with the permissions a new
    // file gets; CaptureError when it cannot.
    explicit PendingFile(std::filesystem::path final);
    // Removes the temporary file unless it has been committed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& temporary() const { return temporary_; }
    const std::filesystem::path& final() const { return final_; }

    // Renames the file to its final name, replacing what was there; CaptureError when it
    // cannot.
    void commit();

private:
    std::filesystem::path final_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

}  // namespace crescent::capture
