// The capture tool's command line: any list of arguments of any bytes (the input split at its
// zero bytes). Parsing either refuses with an ArgumentError that names what is wrong, or gives
// options within the tool's limits (or asks for the usage or the version); it never throws
// anything else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_error.h"
#include "capture/capture_options.h"
#include "capture/video_format.h"
#include "fuzz_check.h"

namespace crescent::fuzzing {
namespace {

void checkOptions(const capture::CaptureOptions& options) {
    // --help and --version end the parsing: nothing after them is read.
    if (options.request != capture::CaptureRequest::run) return;
    const std::string out = options.outDir.string();
    check(!out.empty() && out.rfind("--", 0) != 0, "an output directory, not an option");
    check(options.repetitions >= 1 && options.repetitions <= capture::maxRepetitions,
          "a repetition count within the limits");
    for (const auto& [poll, entry] : options.keys) {
        check(poll >= 1, "keys only at polls from 1 on");
        check(entry.character == 0 || entry.scanCode == 0,
              "a key is a character, or character 0 with a scan code");
    }
    for (const auto& mark : {options.from, options.until}) {
        if (!mark) continue;
        check(mark->repetition >= 1 && mark->repetition <= options.repetitions,
              "a scene within the run's repetitions");
        check(static_cast<std::size_t>(mark->checkpoint) < checkpointRows.size(),
              "a scene the show has");
    }
    if (options.from && options.until) {
        check(!(*options.until < *options.from), "a clip that ends no earlier than it starts");
    }
    if (options.video) {
        // The extension in any letter case, after a name of at least one character.
        std::string name = options.video->filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        const auto endsWith = [&](std::string_view extension) {
            return name.size() > extension.size() &&
                   name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
        };
        const auto formats = capture::videoFormats();
        check(std::any_of(formats.begin(), formats.end(),
                          [&](const capture::VideoFormatFacts& facts) {
                              return endsWith(facts.extension);
                          }),
              "a video file ending in one format's extension");
    }
}

}  // namespace
}  // namespace crescent::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments;
    std::size_t start = 0;
    while (start <= input.size() && arguments.size() < 64) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    try {
        crescent::fuzzing::checkOptions(crescent::capture::parseArguments(arguments));
    } catch (const crescent::capture::ArgumentError& error) {
        crescent::fuzzing::check(
            std::string_view(error.what()).find(": ") != std::string_view::npos,
            "a refusal names the argument and the problem");
    }
    return 0;
}
