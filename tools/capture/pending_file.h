// Files written under temporary names in their final folders and renamed into place only once
// every one of them is complete, so that a run that fails leaves nothing under a final name.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "capture/output_file.h"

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
    // Written at the temporary name, failures naming the final one.
    OutputName name() const { return {temporary_, final_}; }

    // Renames the file to its final name, replacing what was there; CaptureError when it
    // cannot.
    void commit();

private:
    std::filesystem::path final_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

// Every output of a run: each waits under its temporary name until all are complete, and a
// run that ends otherwise removes them all.
class PendingFiles {
public:
    // A new pending file for `final`; CaptureError when it cannot be made.
    OutputName add(const std::filesystem::path& final);
    // Renames every file to its final name, in the order they were added. Renaming within a
    // folder needs no space, so once every file is complete this does not fail for a full
    // disk; should a rename fail all the same, the files already renamed stay.
    void commit();

private:
    std::vector<std::unique_ptr<PendingFile>> files_;
};

}  // namespace crescent::capture
