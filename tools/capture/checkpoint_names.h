// The moments of the show the capture names its pictures and clips by, in the order each
// repetition reaches them: the one list the capture reads them from.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace crescent::capture {

// The checkpoint names the show reports to its observer (show/show_observer.h).
inline constexpr std::array<std::string_view, 10> checkpointNameList{
    "bars", "backdrop", "fan", "wipe", "mirror1", "mirror2", "mirror3", "moon", "sky", "chirps"};

inline std::span<const std::string_view> checkpointNames() {
    return checkpointNameList;
}

}  // namespace crescent::capture
