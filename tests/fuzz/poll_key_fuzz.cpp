// pollKey over any contents of the type-ahead queue, typed between polls in any order, on
// either kind of keyboard; and over redirected input of any bytes.
//
// Each poll is checked against a model of the queue kept beside the platform's: the key string
// it returns and the entries it takes (the break entries in front of one entry, and that one
// entry, or nothing when the queue is empty). A poll never fails; at the end of redirected
// input it ends the program.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "devices/key_string.h"
#include "devices/poll_key.h"
#include "failure/run_failure.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "test_machine.h"

namespace crescent::fuzzing {
namespace {

using platform::KeyEntry;
using testing::TestMachine;

// The scan codes of the extended keys the show is told of, as the keyboard rules list them.
bool reported(std::uint8_t scan) {
    return scan == 0x03 || (scan >= 0x0F && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
           (scan >= 0x2C && scan <= 0x32) || (scan >= 0x3B && scan <= 0x44) ||
           (scan >= 0x47 && scan <= 0x49) || scan == 0x4B || scan == 0x4D ||
           (scan >= 0x4F && scan <= 0x8C);
}

struct Expected {
    int length;
    std::uint8_t first;
    std::uint8_t second;
};

// One poll of the modelled queue: what it returns, taking what it takes.
Expected modelPoll(std::deque<KeyEntry>& queue, bool extendedKeyboard) {
    while (!queue.empty()) {
        const KeyEntry entry = queue.front();
        queue.pop_front();
        if (entry.character == 0 && entry.scanCode == 0) continue;  // Ctrl+Break
        const bool marker = entry.character == 224 || entry.character == 240;
        if (entry.character == 0 || (extendedKeyboard && marker)) {
            if (reported(entry.scanCode)) return {2, 0, entry.scanCode};
            return {0, 0, 0};
        }
        if (entry.character == 253) return {0, 0, 0};
        return {1, entry.character, 0};
    }
    return {0, 0, 0};
}

void checkResult(const KeyString& key, const Expected& expected) {
    check(key.length() == expected.length, "the poll's key string has the expected length");
    if (expected.length >= 1) check(key[0] == expected.first, "the key string's first byte");
    if (expected.length == 2) check(key[1] == expected.second, "the key string's scan code");
}

void fuzzKeyboard(FuzzInput& in, bool extendedKeyboard) {
    TestMachine tm(headless::HeadlessPlatform::Options{.extendedKeyboard = extendedKeyboard});
    platform::Platform& platform = tm.machine.platform;
    std::deque<KeyEntry> model;
    while (!in.done()) {
        const std::uint8_t op = in.byte();
        if (op < 160) {
            // Break entries and the markers are rare among random pairs; make them common.
            const std::uint8_t character = op < 20 ? 0 : op < 30 ? 224 : op < 40 ? 240 : in.byte();
            const std::uint8_t scanCode = op < 10 ? 0 : in.byte();
            const KeyEntry entry{character, scanCode};
            tm.headless.typeKey(entry);
            model.push_back(entry);
            continue;
        }
        const Expected expected = modelPoll(model, extendedKeyboard);
        checkResult(pollKey(platform.keyboard, platform.console, tm.machine.leave), expected);
        check(tm.headless.waitingKeys() == model, "the poll takes exactly the entries it should");
    }
    // Polls drain the queue and then find it empty, every time.
    while (!model.empty() || !tm.headless.waitingKeys().empty()) {
        checkResult(pollKey(platform.keyboard, platform.console, tm.machine.leave),
                    modelPoll(model, extendedKeyboard));
        check(tm.headless.waitingKeys() == model, "the poll takes exactly the entries it should");
    }
    checkResult(pollKey(platform.keyboard, platform.console, tm.machine.leave), {0, 0, 0});
}

void fuzzRedirectedInput(FuzzInput& in) {
    TestMachine tm(headless::HeadlessPlatform::Options{.inputIsConsole = false});
    platform::Platform& platform = tm.machine.platform;
    const std::string_view bytes = in.text(4096);
    tm.headless.feedInput(std::string(bytes));
    // Keys typed meanwhile are not the input: they stay where they are.
    tm.headless.typeKey({'k', 0x25});
    for (const char byte : bytes) {
        checkResult(pollKey(platform.keyboard, platform.console, tm.machine.leave),
                    {1, static_cast<std::uint8_t>(byte), 0});
    }
    bool ended = false;
    try {
        pollKey(platform.keyboard, platform.console, tm.machine.leave);
    } catch (const ProgramEnd&) {
        ended = true;
    }
    check(ended, "the end of redirected input ends the program");
    check(tm.headless.waitingKeys().size() == 1, "redirected input leaves the keyboard alone");
}

}  // namespace
}  // namespace crescent::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    crescent::fuzzing::FuzzInput input(data, size);
    const std::uint8_t kind = input.byte();
    if (kind % 8 == 7) {
        crescent::fuzzing::fuzzRedirectedInput(input);
    } else {
        crescent::fuzzing::fuzzKeyboard(input, kind % 2 == 0);
    }
    return 0;
}
