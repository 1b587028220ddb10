// crescent-sound-replay: the sound a real-time run made, rendered again from its record (the
// file CRESCENT_RECORD named) by the same renderer, for tests that compare it with what a
// device played and are not written in C++ (the page's). Built with the tests only.
//
// Usage: crescent-sound-replay RECORD SAMPLES   writes the first SAMPLES samples, 16-bit
// little-endian mono at the record's rate, to standard output.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sound_record.h"

int main(int argc, char** argv) {
    char* end = nullptr;
    const long long count = argc == 3 ? std::strtoll(argv[2], &end, 10) : -1;
    if (argc != 3 || end == argv[2] || *end != '\0' || count < 0) {
        std::fprintf(stderr, "usage: crescent-sound-replay RECORD SAMPLES\n");
        return 2;
    }
    const crescent::testing::Record record = crescent::testing::readRecord(argv[1]);
    if (record.rate <= 0) {
        std::fprintf(stderr, "crescent-sound-replay: %s holds no sound's rate\n", argv[1]);
        return 1;
    }
    const std::vector<std::int16_t> samples =
        crescent::testing::replay(record, static_cast<std::size_t>(count));
    for (const std::int16_t sample : samples) {
        const auto word = static_cast<std::uint16_t>(sample);
        std::putchar(word & 0xff);
        std::putchar(word >> 8);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
