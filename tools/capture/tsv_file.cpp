/*
 * Joins fields with tabs and hands each finished line to the output file in one write, the header
 * first, from the constructor.
 */
#include "capture/tsv_file.h"

namespace crescent::capture {

TsvFile::TsvFile(const OutputName& name, std::initializer_list<std::string_view> header)
    : file_(name) {
    line(header);
}

void TsvFile::row(std::initializer_list<std::string> fields) {
    line(fields);
}

// A template because the header's fields are string views and a row's are strings.
template <typename Fields>
void TsvFile::line(const Fields& fields) {
    std::string text;
    bool first = true;
    for (const auto& field : fields) {
        if (!first) text += '\t';
        text += field;
        first = false;
    }
    text += '\n';
    file_.write(text);
}

}  // namespace crescent::capture
