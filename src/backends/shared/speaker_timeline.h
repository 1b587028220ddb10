// The speaker's changes on their way from the tone engine to whatever makes them audible.
//
// The tone engine runs on the show's thread and stamps each change with its engine period; the
// sound is rendered elsewhere (the desktop's audio thread, or the capture tool after the fact).
// This ring is the only thing the two sides share.
#pragma once

#include <cstddef>

#include "backends/shared/spsc_ring.h"
#include "platform/platform.h"

namespace crescent {

using platform::SpeakerChange;

class SpeakerTimeline : public SpscRing<SpeakerChange> {
public:
    // Room for a few seconds of the chirps' changes, should the sound's side fall that far
    // behind.
    explicit SpeakerTimeline(std::size_t capacity = 8192) : SpscRing(capacity) {}
};

}  // namespace crescent
