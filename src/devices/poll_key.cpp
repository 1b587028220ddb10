#include "devices/poll_key.h"

#include <array>

#include "failure/run_failure.h"

namespace crescent {

namespace {

// The Ctrl+Break entry: character 0 with scan code 0.
constexpr platform::KeyEntry breakEntry{0, 0};
// The characters an extended keyboard puts in front of the separate cursor and editing keys.
constexpr std::uint8_t cursorKeyMarker = 224;
constexpr std::uint8_t editingKeyMarker = 240;
// A character the keyboard services deliver for no key the show should see.
constexpr std::uint8_t droppedCharacter = 253;

struct ScanRange {
    std::uint8_t first;
    std::uint8_t last;
};

// Every extended key an 83/84-key keyboard can produce; the rest are combinations only the
// extended services report (Alt+Enter, Ctrl+Up and the like), which the poll drops.
constexpr std::array<ScanRange, 9> reportedScanCodes{{
    {0x03, 0x03},
    {0x0F, 0x19},
    {0x1E, 0x26},
    {0x2C, 0x32},
    {0x3B, 0x44},
    {0x47, 0x49},
    {0x4B, 0x4B},
    {0x4D, 0x4D},
    {0x4F, 0x8C},
}};

bool isExtendedEntry(const platform::KeyEntry& entry, bool extendedKeyboard) {
    if (entry.character == 0) return true;
    return extendedKeyboard &&
           (entry.character == cursorKeyMarker || entry.character == editingKeyMarker);
}

}  // namespace

bool isReportedExtendedScanCode(std::uint8_t scanCode) {
    for (const ScanRange& range : reportedScanCodes) {
        if (scanCode >= range.first && scanCode <= range.last) return true;
    }
    return false;
}

KeyString pollKey(platform::Keyboard& keyboard, platform::Console& console, LeaveCheck& leave) {
    if (!console.inputIsConsole()) {
        // Redirected input stands in for the keyboard: every byte is a key, 0 included, and
        // the end of the input is the end of the show.
        const std::optional<std::uint8_t> byte = console.readInputByte();
        leave.afterWait(Wait::inputRead);
        if (!byte) endProgram();
        return KeyString::ordinary(*byte);
    }
    for (;;) {
        const std::optional<platform::KeyEntry> entry = keyboard.takeKey();
        if (!entry) return KeyString{};
        // Ctrl+Break has no effect on the show: its entry is skipped as if never typed.
        if (*entry == breakEntry) continue;
        if (isExtendedEntry(*entry, keyboard.isExtendedKind())) {
            return isReportedExtendedScanCode(entry->scanCode)
                       ? KeyString::extended(entry->scanCode)
                       : KeyString{};
        }
        if (entry->character == droppedCharacter) return KeyString{};
        return KeyString::ordinary(entry->character);
    }
}

}  // namespace crescent
