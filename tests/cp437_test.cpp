// The terminal as the text mode: code page 437 shown in UTF-8.
#include "backends/shared/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crescent::shared {
namespace {

struct Cp437Case {
    std::uint8_t code;
    std::string utf8;
};

void PrintTo(const Cp437Case& testCase, std::ostream* out) {
    *out << "code " << int{testCase.code};
}

class Cp437 : public ::testing::TestWithParam<Cp437Case> {};

TEST_P(Cp437, ShowsTheCharacterOfTheCode) {
    const std::vector<std::uint8_t> bytes{GetParam().code};
    EXPECT_EQ(cp437ToUtf8(bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Codes, Cp437,
                         ::testing::Values(Cp437Case{'A', "A"}, Cp437Case{13, "\r"},
                                           Cp437Case{10, "\n"}, Cp437Case{127, "\x7F"},
                                           Cp437Case{0x80, "\u00C7"},    // C cedilla
                                           Cp437Case{0x9B, "\u00A2"},    // cent sign
                                           Cp437Case{0x9E, "\u20A7"},    // peseta sign
                                           Cp437Case{0xB0, "\u2591"},    // light shade
                                           Cp437Case{0xC9, "\u2554"},    // double down and right
                                           Cp437Case{0xDB, "\u2588"},    // full block
                                           Cp437Case{0xE1, "\u00DF"},    // sharp s
                                           Cp437Case{0xE3, "\u03C0"},    // pi
                                           Cp437Case{0xFE, "\u25A0"},    // black square
                                           Cp437Case{0xFF, "\u00A0"}));  // no-break space

TEST(Cp437Text, KeepsTheOrderOfALine) {
    const std::string line = "Crescent\xDB\r\n";
    const std::vector<std::uint8_t> bytes(line.begin(), line.end());
    EXPECT_EQ(cp437ToUtf8(bytes), "Crescent\u2588\r\n");
}

}  // namespace
}  // namespace crescent::shared
