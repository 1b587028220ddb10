// A file being written whose every failure becomes a CaptureError naming it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>

namespace crescent::capture {

class OutputFile {
public:
    // Creates (or empties) the file. Failures name `shownName`, by default the path itself.
    explicit OutputFile(const std::filesystem::path& path);
    OutputFile(const std::filesystem::path& path, const std::filesystem::path& shownName);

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
void writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace crescent::capture
