#include "backends/shared/show_record.h"

#include <chrono>
#include <cstdio>

namespace crescent::shared {

namespace {

const char* nameOf(SquareWaveRenderer::BreakKind kind) {
    using Kind = SquareWaveRenderer::BreakKind;
    switch (kind) {
        case Kind::started:
            return "started";
        case Kind::moved:
            return "moved";
        case Kind::cut:
            return "cut";
        case Kind::resumed:
            return "resumed";
        case Kind::eased:
            return "eased";
    }
    return "";
}

}  // namespace

void ShowRecord::soundOpened(int sampleRate) {
    char line[32];
    std::snprintf(line, sizeof line, "rate %d", sampleRate);
    write_(line);
}

void ShowRecord::shown(std::int64_t showTime) {
    const auto steady = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    char line[64];
    std::snprintf(line, sizeof line, "shown %lld %lld", static_cast<long long>(steady),
                  static_cast<long long>(showTime));
    write_(line);
}

void ShowRecord::forgave(std::int64_t showTime, std::int64_t nanoseconds) {
    char line[64];
    std::snprintf(line, sizeof line, "forgave %lld %lld", static_cast<long long>(showTime),
                  static_cast<long long>(nanoseconds));
    write_(line);
}

void ShowRecord::sound(const SquareWaveRenderer::Event& event) {
    char line[96];
    if (event.isBreak) {
        std::snprintf(line, sizeof line, "break %s %lld %lld %lld", nameOf(event.kind),
                      static_cast<long long>(event.sample), static_cast<long long>(event.lateness),
                      static_cast<long long>(event.latency));
    } else {
        std::snprintf(
            line, sizeof line, "tone %lld %lld %u %u %lld", static_cast<long long>(event.sample),
            static_cast<long long>(event.change.period),
            static_cast<unsigned>(event.change.divisor),
            static_cast<unsigned>(event.change.periods), static_cast<long long>(event.latency));
    }
    write_(line);
}

void ShowRecord::lost(std::int64_t events) {
    char line[32];
    std::snprintf(line, sizeof line, "lost %lld", static_cast<long long>(events));
    write_(line);
}

}  // namespace crescent::shared
