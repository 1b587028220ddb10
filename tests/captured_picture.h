// A picture the capture tool wrote (rR-NAME.raw: the 64000 pixels' palette indices, then the
// 256 palette entries' 6-bit red, green and blue), read as the colours a display shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backdrop_colours.h"
#include "capture_testing.h"
#include "platform/platform.h"

namespace crescent::testing {

class CapturedPicture {
public:
    static std::optional<CapturedPicture> read(const std::filesystem::path& path) {
        std::string bytes = capture::test_support::readFile(path);
        if (bytes.size() != platform::pixelCount + 3 * 256) return std::nullopt;
        return CapturedPicture(std::move(bytes));
    }

    // The pixel at column x, row y, through the palette, widened.
    Colour at(int x, int y) const {
        const auto index = static_cast<unsigned char>(bytes_[y * platform::screenWidth + x]);
        const auto component = [&](int i) {
            return widened(
                static_cast<unsigned char>(bytes_[platform::pixelCount + 3 * index + i]));
        };
        return {component(0), component(1), component(2)};
    }

private:
    explicit CapturedPicture(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;
};

// Whether a key (a space, at the first key poll) skips the opening's bars.
enum class Bars { skipped, shown };

// The backdrop, as the picture stands when the fan begins, as the capture tool draws it.
inline std::optional<CapturedPicture> capturedBackdrop(Bars bars) {
    const std::filesystem::path folder = capture::test_support::freshFolder("backdrop");
    std::vector<std::string> arguments{"--out", (folder / "out").string(), "--until", "backdrop"};
    if (bars == Bars::skipped) arguments.insert(arguments.end(), {"--key", "1=32"});
    const capture::test_support::ToolRun run = capture::test_support::runTool(arguments, folder);
    if (run.status != 0) return std::nullopt;
    return CapturedPicture::read(folder / "out" / "r1-backdrop.raw");
}

// Whether the fan, which follows the backdrop, ever draws on pixel (x, y): it sweeps lines
// from (160, 50) to the points (100..200, 150), so outside that box the backdrop stays as it
// is until the wipe.
inline bool fanReaches(int x, int y) {
    return x >= 100 && x <= 200 && y >= 50 && y <= 150;
}

}  // namespace crescent::testing
