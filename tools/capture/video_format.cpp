#include "capture/video_format.h"

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

namespace crescent::capture {

std::optional<VideoFormat> videoFormatFor(const std::filesystem::path& file) {
    static constexpr std::array<std::pair<std::string_view, VideoFormat>, 4> extensions{{
        {".y4m", VideoFormat::y4m},
        {".mp4", VideoFormat::mp4},
        {".webm", VideoFormat::webm},
        {".mkv", VideoFormat::mkv},
    }};
    // A name that is nothing but the extension counts as hidden and has none.
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [name, format] : extensions) {
        if (extension == name) return format;
    }
    return std::nullopt;
}

}  // namespace crescent::capture
