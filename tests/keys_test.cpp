// Keyboard polls and key strings on the headless platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/key_string.h"
#include "devices/poll_key.h"
#include "failure/run_failure.h"
#include "test_machine.h"

namespace crescent {
namespace {

using headless::HeadlessPlatform;
using platform::KeyEntry;
using testing::TestMachine;

// Decides how the characters 224 and 240 are read: as markers of an extended key on the extended
// keyboard, as plain characters on the older one.
enum class KeyboardKind { extended, older };

// Copies by length, so zero bytes survive. An extended key is two bytes of which the first is 0,
// and would look empty if read as a C string.
std::string bytesOf(const KeyString& key) {
    std::string bytes;
    for (int i = 0; i < key.length(); ++i) bytes.push_back(static_cast<char>(key[i]));
    return bytes;
}

// Built from a list of characters, because a string made from a literal that begins with a zero
// byte would come out empty.
std::string extendedKey(std::uint8_t scanCode) {
    return std::string{'\0', char(scanCode)};
}

// The key string of `bytes` as the show builds the ones it compares with: none, a character
// or an extended key.
KeyString keyStringOf(const std::string& bytes) {
    // The length alone selects the form. For two bytes only the second is used, as the first is
    // taken to be the 0 of an extended key.
    if (bytes.empty()) return KeyString{};
    if (bytes.size() == 1) return charString(static_cast<std::uint8_t>(bytes[0]));
    return KeyString::extended(static_cast<std::uint8_t>(bytes[1]));
}

// One poll with the machine's own keyboard, console and leave, so that repeated calls continue
// from the state the previous poll left behind.
KeyString poll(TestMachine& t) {
    return pollKey(t.machine.platform.keyboard, t.machine.platform.console, t.machine.leave);
}

TestMachine machineWith(KeyboardKind kind) {
    HeadlessPlatform::Options options;
    options.extendedKeyboard = kind == KeyboardKind::extended;
    return TestMachine(options);
}

// Each row types its entries first and then polls as often as it has results. An empty result has
// two causes: nothing was waiting, or the poll consumed an entry that it does not report.
TEST(PollKey, ClassifiesWaitingEntriesPollByPoll) {
    struct Case {
        const char* what;
        KeyboardKind kind;
        std::vector<KeyEntry> typed;
        std::vector<std::string> polls;  // each poll's result, in order
    };
    // The entry {0, 0} is passed over within a poll, so Ctrl+Break then A gives "A" at once.
    // Alt+Enter, {0, 0x1C}, is dropped but ends its poll, so A comes only from the second one.
    // Character 253 also uses up a poll, while 255 is reported as it stands.
    const std::vector<Case> cases = {
        {"no key", KeyboardKind::extended, {}, {"", "", ""}},
        {"Escape", KeyboardKind::extended, {{27, 0x01}}, {"\x1b", ""}},
        {"F1", KeyboardKind::extended, {{0, 0x3B}}, {extendedKey(0x3B), ""}},
        {"Up with marker 224", KeyboardKind::extended, {{224, 0x48}}, {extendedKey(0x48)}},
        {"Up with marker 240", KeyboardKind::extended, {{240, 0x48}}, {extendedKey(0x48)}},
        {"Up on an older keyboard", KeyboardKind::older, {{0, 0x48}}, {extendedKey(0x48)}},
        {"224 on an older keyboard", KeyboardKind::older, {{224, 0x48}}, {"\xe0"}},
        {"240 on an older keyboard", KeyboardKind::older, {{240, 0x1C}}, {"\xf0"}},
        {"Ctrl+C", KeyboardKind::extended, {{3, 0x2E}}, {"\x03"}},
        {"Ctrl+Break then A", KeyboardKind::extended, {{0, 0}, {'A', 0x1E}}, {"A", ""}},
        {"Ctrl+Break alone", KeyboardKind::extended, {{0, 0}, {0, 0}}, {""}},
        {"Alt+Enter then A", KeyboardKind::extended, {{0, 0x1C}, {'A', 0x1E}}, {"", "A", ""}},
        {"Ctrl+Up with marker 224", KeyboardKind::extended, {{224, 0x8D}, {'A', 0x1E}}, {"", "A"}},
        {"two keys", KeyboardKind::extended, {{'a', 0x1E}, {'b', 0x30}}, {"a", "b", ""}},
        {"253 then A", KeyboardKind::extended, {{253, 0}, {'A', 0x1E}}, {"", "A", ""}},
        {"255", KeyboardKind::extended, {{255, 0}}, {"\xff"}},
    };
    // A new machine for each row keeps keys left by a failing row from reaching the next one.
    for (const Case& c : cases) {
        TestMachine t = machineWith(c.kind);
        for (const KeyEntry& entry : c.typed) t.headless.typeKey(entry);
        for (std::size_t i = 0; i < c.polls.size(); ++i) {
            // Both as bytes and as the show compares keys (Escape with the string of code 27).
            const KeyString polled = poll(t);
            EXPECT_EQ(bytesOf(polled), c.polls[i]) << c.what << ", poll " << i + 1;
            EXPECT_TRUE(equals(polled, keyStringOf(c.polls[i]))) << c.what << ", poll " << i + 1;
        }
        // Nothing may be left over. For Ctrl+Break alone this shows that a single poll removed
        // both {0, 0} entries.
        EXPECT_TRUE(t.headless.waitingKeys().empty()) << c.what;
    }
}

// The scan codes 0 to 255 in consecutive ranges, each reported or dropped as a whole.
struct ScanRange {
    // Both bounds are inclusive, so a single code has first equal to last.
    int first;
    int last;
    bool reported;
};
// The rows must stay in ascending order without gaps and end at 0xFF, because the test below
// checks this as it walks them.
const std::vector<ScanRange> scanRanges = {
    {0x00, 0x02, false}, {0x03, 0x03, true}, {0x04, 0x0E, false}, {0x0F, 0x19, true},
    {0x1A, 0x1D, false}, {0x1E, 0x26, true}, {0x27, 0x2B, false}, {0x2C, 0x32, true},
    {0x33, 0x3A, false}, {0x3B, 0x44, true}, {0x45, 0x46, false}, {0x47, 0x49, true},
    {0x4A, 0x4A, false}, {0x4B, 0x4B, true}, {0x4C, 0x4C, false}, {0x4D, 0x4D, true},
    {0x4E, 0x4E, false}, {0x4F, 0x8C, true}, {0x8D, 0xFF, false},
};

// Checks every scan code both through the predicate and through a real poll, so the two cannot
// drift apart.
TEST(PollKey, ReportsExactlyTheExtendedKeysOfTheScanSet) {
    int next = 0;
    for (const ScanRange& range : scanRanges) {
        ASSERT_EQ(range.first, next) << "the ranges cover every code once";
        next = range.last + 1;
        // The counter is an int because the last range ends at 255; an 8-bit counter would wrap to
        // 0 and the loop would not end.
        for (int code = range.first; code <= range.last; ++code) {
            const auto scan = static_cast<std::uint8_t>(code);
            const std::string expected = range.reported ? extendedKey(scan) : "";
            EXPECT_EQ(isReportedExtendedScanCode(scan), range.reported) << code;
            // All three characters must lead to the same result, which needs the default machine
            // to have the extended keyboard. The one exception is 0 with scan code 0, which is
            // passed over, so the same poll returns the A behind it.
            for (const std::uint8_t character : {0, 224, 240}) {
                TestMachine t;
                t.headless.typeKey({character, scan});
                t.headless.typeKey({'A', 0x1E});
                // A dropped extended key ends the poll; the key behind it waits for the next.
                EXPECT_EQ(bytesOf(poll(t)), code == 0 && character == 0 ? "A" : expected)
                    << "character " << int(character) << ", scan code " << code;
            }
        }
    }
    // After the last range next is 255 + 1, which shows that the table reached the final code.
    EXPECT_EQ(next, 256);
}

// A key is typed as well as the input fed, so the test can tell which source the poll reads.
TEST(PollKey, RedirectedInputIsReadAByteAPollAndItsEndEndsTheProgram) {
    HeadlessPlatform::Options options;
    options.inputIsConsole = false;
    TestMachine t(options);
    t.headless.typeKey({'k', 0x25});
    // Every byte is a key as it stands, even 0 and 253, which the keyboard would not deliver.
    t.headless.feedInput(std::string("a\0\x1b\xfd", 4));
    // The zero byte is written with an explicit count, since the literal "\0" would convert to an
    // empty string and look like a poll without a key.
    for (const std::string& expected :
         std::vector<std::string>{"a", std::string(1, '\0'), "\x1b", "\xfd"}) {
        EXPECT_EQ(bytesOf(poll(t)), expected);
    }
    // The four bytes are used up, so the fifth poll meets the end of the input. It must throw
    // rather than return an empty key, which would mean that nothing has been pressed yet.
    EXPECT_THROW(poll(t), ProgramEnd);
    EXPECT_EQ(t.headless.waitingKeys().size(), 1u) << "the keyboard is not looked at";
}

TEST(KeyString, CharStringIsTheOneByteStringOfItsCode) {
    // Includes 0, which must still give a string of length one, and codes above 127, which are
    // negative where char is signed.
    for (const int code : {0, 1, 27, 224, 255}) {
        EXPECT_EQ(bytesOf(charString(static_cast<std::uint8_t>(code))),
                  std::string(1, static_cast<char>(code)));
    }
}

TEST(KeyString, EqualsComparesLengthAndEveryByte) {
    struct Case {
        KeyString a;
        KeyString b;
        bool equal;
    };
    // The rows separate length from content. Code 0 and the empty string differ only in length;
    // code 0 and extended 0x48 share their first byte; extended 27 is the bytes 0, 27 and so is
    // not Escape; the last pair differs only in its second byte.
    const std::vector<Case> cases = {
        {KeyString{}, KeyString{}, true},
        {KeyString{}, charString(27), false},
        {KeyString::extended(0x3B), charString(27), false},
        {KeyString::extended(27), charString(27), false},
        {charString(27), charString(27), true},
        {charString(27), charString(28), false},
        {charString(0), KeyString{}, false},
        {charString(0), KeyString::extended(0x48), false},
        {KeyString::extended(0x48), KeyString::extended(0x48), true},
        {KeyString::extended(0x48), KeyString::extended(0x50), false},
    };
    for (const Case& c : cases) {
        // A failure reports the two lengths, as the bytes themselves may be unprintable.
        EXPECT_EQ(equals(c.a, c.b), c.equal) << bytesOf(c.a).size() << " " << bytesOf(c.b).size();
        // Swapped operands must agree, which catches a comparison that runs over the length of one
        // side only.
        EXPECT_EQ(equals(c.b, c.a), c.equal);
    }
}

}  // namespace
}  // namespace crescent
