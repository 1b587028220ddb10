/*
 * Wraps an output stream so that opening, each write and closing all end in check, which throws a
 * CaptureError with the shown name and the system's reason.
 */
#include "capture/output_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "capture/capture_error.h"

namespace crescent::capture {

OutputFile::OutputFile(const OutputName& name)
    : shownName_(name.shown), stream_(name.written, std::ios::binary | std::ios::trunc) {
    check();
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    stream_.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    check();
}

void OutputFile::write(std::string_view text) {
    stream_.write(text.data(), static_cast<std::streamsize>(text.size()));
    check();
}

void OutputFile::close() {
    // Bytes still buffered may meet a full disk only now. The stream's own destructor would
    // swallow that failure, so a writer has to call close before counting the file as complete.
    stream_.close();
    check();
}

void OutputFile::check() {
    // The streams say only that something failed; errno still holds what the system said.
    if (!stream_) {
        throw CaptureError("cannot write '" + shownName_.string() + "': " + std::strerror(errno));
    }
}

void writeWholeFile(const OutputName& name, std::span<const std::uint8_t> bytes) {
    OutputFile file(name);
    file.write(bytes);
    file.close();
}

}  // namespace crescent::capture
