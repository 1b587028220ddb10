// crescent_sound_check: judges the sound of a real-time run by the run's own record, for the
// tests that are not written in C++ (the page's), with the checks the C++ tests make
// (sound_record.h). Built with the tests only.
//
// Usage: crescent_sound_check RECORD SOUND
//   RECORD  the run's record, the lines of shared::ShowRecord
//   SOUND   what the device played, 16-bit little-endian mono samples at the record's rate
// The record must be the chirps, each tone in its place and its whole length or broken only
// where the record says why, every move needed and covered afterwards; and SOUND, once lined
// up by the silence a device plays before it takes any sound, must be what the renderer makes
// of the record, sample for sample. Prints what the record holds; then each thing wrong, with
// exit status 1, or nothing more, with 0. A usage error or an unreadable file: 2.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "sound_record.h"

namespace crescent::testing {
namespace {

std::optional<std::vector<std::int16_t>> readSound(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return samples;
}

// What the record holds: its tones, its breaks by kind, the tones of the chirps it shows
// moved (CHIRP:TONE, the chirps counted from the first, a chirp's tones from 0 to 39) and the
// latency the sound ended at.
void describe(const Record& record) {
    std::map<std::string, int> kinds;
    for (const RecordedBreak& entry : record.breaks) ++kinds[entry.kind];
    std::printf("tones %zu\nbreaks", record.tones.size());
    for (const auto& [kind, count] : kinds) std::printf(" %s %d", kind.c_str(), count);
    std::printf("\nmoved");
    for (const ChirpPlace& place : chirpTonesMoved(record)) {
        std::printf(" %zu:%zu", place.chirp, place.tone);
    }
    std::printf("\nlatency %lld\n",
                record.tones.empty() ? 0LL : static_cast<long long>(record.tones.back().latency));
}

// Each thing wrong with the record and the sound, a line each.
std::vector<std::string> faults(const Record& record, const std::vector<std::int16_t>& sound) {
    std::vector<std::string> found;
    if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
        found.emplace_back("the record has lines not understood");
    }
    if (record.rate <= 0) return {"the record holds no sound's rate"};
    if (record.tones.empty()) return {"the record holds no tone"};
    if (record.lost > 0) found.push_back(std::to_string(record.lost) + " events lost");
    for (const std::optional<std::string>& fault :
         {chirpsOutOfOrder(record, 0), tonesOutOfPlace(record, 0), movesOutOfRule(record)}) {
        if (fault) found.push_back(*fault);
    }
    // Rendered for twice as long: the recording may have begun after the renderer's count.
    const Comparison comparison = compareWithRendered(sound, replay(record, 2 * sound.size()));
    if (comparison.difference == -1) {
        found.emplace_back("the sound, or what the renderer made of the record, is silent");
    } else if (comparison.difference) {
        found.push_back("the sound, " + std::to_string(comparison.offset) +
                        " samples ahead of the renderer's count, differs from what the renderer "
                        "made at its sample " +
                        std::to_string(*comparison.difference));
    }
    return found;
}

}  // namespace
}  // namespace crescent::testing

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crescent_sound_check RECORD SOUND\n");
        return 2;
    }
    std::ifstream recordFile(argv[1]);
    const std::optional<std::vector<std::int16_t>> sound = crescent::testing::readSound(argv[2]);
    if (!recordFile || !sound) {
        std::fprintf(stderr, "crescent_sound_check: cannot read %s\n",
                     !recordFile ? argv[1] : argv[2]);
        return 2;
    }
    const crescent::testing::Record record = crescent::testing::readRecord(argv[1]);
    crescent::testing::describe(record);
    const std::vector<std::string> faults = crescent::testing::faults(record, *sound);
    for (const std::string& fault : faults) std::printf("wrong: %s\n", fault.c_str());
    return faults.empty() ? 0 : 1;
}
