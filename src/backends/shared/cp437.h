// The PC character set (code page 437) as UTF-8, for the terminal that stands for the text mode.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace crescent::shared {

// Codes below 128 are ASCII and pass unchanged (CR and LF included); each code from 128 on
// becomes the UTF-8 form of the character the PC shows for it.
std::string cp437ToUtf8(std::span<const std::uint8_t> bytes);

}  // namespace crescent::shared
