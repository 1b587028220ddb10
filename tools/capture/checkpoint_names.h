// The moments of the show the capture names its pictures and clips by, in the order each
// repetition reaches them: the show's scene table, as a list of names.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "show/scene_table.h"

namespace crescent::capture {

inline constexpr auto checkpointNameList = [] {
    std::array<std::string_view, checkpointRows.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = checkpointRows[i].name;
    return names;
}();

inline std::span<const std::string_view> checkpointNames() {
    return checkpointNameList;
}

}  // namespace crescent::capture
