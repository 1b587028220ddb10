// A table written as tab-separated lines: a header, then one line per row.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "capture/output_file.h"

namespace crescent::capture {

class TsvFile {
public:
    TsvFile(const OutputName& name, std::initializer_list<std::string_view> header);

    // One line; the fields hold no tabs or line ends.
    void row(std::initializer_list<std::string> fields);
    void close() { file_.close(); }

private:
    template <typename Fields>
    void line(const Fields& fields);

    OutputFile file_;
};

}  // namespace crescent::capture
