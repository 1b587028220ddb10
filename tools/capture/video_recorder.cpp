#include "capture/video_recorder.h"

#include <algorithm>
#include <cstring>

#if CRESCENT_CAPTURE_ENCODERS
#include "capture/encoded_video.h"
#endif
#include "capture/y4m_file.h"

namespace crescent::capture {

namespace {

const VideoFormatFacts& factsFor(const std::filesystem::path& path) {
    // The arguments have been checked: every video's name has a format.
    return factsOf(videoFormatFor(path).value_or(VideoFormat::y4m));
}

std::unique_ptr<VideoWriter> openWriter(const OutputName& name) {
    // A format FFmpeg has no muxer named for is the one the capture writes itself; without
    // FFmpeg's libraries the arguments admit no other.
#if CRESCENT_CAPTURE_ENCODERS
    const VideoFormatFacts& facts = factsFor(name.shown);
    if (facts.muxer != nullptr) return std::make_unique<EncodedVideoFile>(name, facts);
#endif
    return std::make_unique<Y4mFile>(name);
}

// Whether the display shows `picture`; no graphics shown is a black screen.
bool shows(const headless::HeadlessPlatform& headless, const Picture& picture) {
    const platform::PixelBytes* pixels = headless.shownPixels();
    const platform::PaletteColours* palette = headless.shownPalette();
    if (pixels == nullptr || palette == nullptr) return picture == Picture{};
    return std::memcmp(pixels->data(), picture.pixels.data(), picture.pixels.size()) == 0 &&
           *palette == picture.palette;
}

}  // namespace

VideoRecorder::VideoRecorder(const std::filesystem::path& path, PendingFiles& outputs,
                             const headless::HeadlessPlatform& headless,
                             const ProgressTarget& progress, const ClipStretch& clip)
    : headless_(headless), pipeline_(openWriter(outputs.add(path))), clip_(clip) {
    if (factsFor(path).soundEncoder != nullptr) sound_.emplace(headless.speakerChanges());
    if (progress.stream != nullptr) {
        progress_.emplace(*progress.stream, progress.style, progress.repetitions, path);
    }
}

void VideoRecorder::advance(const platform::TimerTime& time) {
    const std::int64_t due = platform::framesBy(time.units(), videoFramesPerSecond);
    // Frames before the clip are counted, not written.
    const std::int64_t written = std::max(frames_, clip_.firstFrame);
    if (due > written) {
        VideoChunk chunk{changedPicture(), due - written, {}};
        // The tone engine catches up with the clock at every pacing point, just after the
        // clock advances: so by now every change up to where the clock stood at its previous
        // advance has been made, and the sound before that moment is final.
        if (sound_) {
            chunk.samples = soundUntil(platform::samplesBefore(previousUnits_, soundSampleRate));
        }
        pipeline_.push(std::move(chunk));
        if (progress_) progress_->update(pipeline_.framesWritten(), time.seconds());
    }
    frames_ = std::max(frames_, due);
    previousUnits_ = time.units();
}

void VideoRecorder::reached(Checkpoint checkpoint) {
    if (progress_) progress_->reached(checkpoint, headless_.time().seconds());
}

void VideoRecorder::finish(std::int64_t endUnits) {
    if (sound_) {
        pipeline_.push(
            {nullptr, 0, soundUntil(platform::samplesBefore(endUnits, soundSampleRate))});
    }
    pipeline_.finish();
    if (progress_) progress_->finish(frames());
}

std::unique_ptr<const Picture> VideoRecorder::changedPicture() {
    if (anySent_ && shows(headless_, sent_)) return nullptr;
    if (headless_.shownPixels() == nullptr || headless_.shownPalette() == nullptr) {
        sent_ = Picture{};
    } else {
        sent_.pixels = *headless_.shownPixels();
        sent_.palette = *headless_.shownPalette();
    }
    anySent_ = true;
    return std::make_unique<const Picture>(sent_);
}

std::vector<std::int16_t> VideoRecorder::soundUntil(std::int64_t end) {
    std::vector<std::int16_t> samples;
    std::int64_t at = sound_->samplesRendered();
    sound_->renderUntil(end, [&](std::span<const std::int16_t> block) {
        // What comes before the clip's first sample is rendered, for the synthesis's state,
        // and dropped.
        const auto size = static_cast<std::int64_t>(block.size());
        const std::int64_t skip = std::clamp<std::int64_t>(clip_.firstSample - at, 0, size);
        samples.insert(samples.end(), block.begin() + skip, block.end());
        at += size;
    });
    return samples;
}

}  // namespace crescent::capture
