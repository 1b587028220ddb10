// A file being written whose every failure becomes a CaptureError naming it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <utility>

namespace crescent::capture {

// Where a file is written, and the name its failures give: the same path, unless the file is
// written under a temporary name until it is complete.
struct OutputName {
    OutputName(const std::filesystem::path& path) : written(path), shown(path) {}
    OutputName(std::filesystem::path writtenPath, std::filesystem::path shownPath)
        : written(std::move(writtenPath)), shown(std::move(shownPath)) {}

    std::filesystem::path written;
    std::filesystem::path shown;
};

class OutputFile {
public:
    // Creates (or empties) the file; failures name `name.shown`.
    explicit OutputFile(const OutputName& name);

    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text);
    // Flushes and closes; a failure to get everything onto the disk is reported here.
    void close();

private:
    void check();

    std::filesystem::path shownName_;
    std::ofstream stream_;
};

// Writes a whole file at once.
void writeWholeFile(const OutputName& name, std::span<const std::uint8_t> bytes);

}  // namespace crescent::capture
