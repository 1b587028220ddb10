// A window onto the show's progress for tools that record it; the show never depends on it.
#pragma once

#include <cstdint>
#include <string_view>

namespace crescent {

class ShowObserver {
public:
    virtual ~ShowObserver() = default;
    // Just before key poll number `poll` (1-based, counted over the whole run).
    virtual void beforePoll(std::int64_t poll) = 0;
    // A named moment of the show has been reached (for example "bars" or "moon").
    virtual void reached(std::string_view checkpoint) = 0;
};

}  // namespace crescent
