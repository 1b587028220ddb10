/*
 * Runs a VideoWriter on a thread of its own, so that encoding does not hold up the caller until
 * the queue fills. Chunks go from push through the queue to work, which hands the writer a chunk's
 * picture before its frames and sound. An exception there is kept as text and thrown again as a
 * CaptureError by push or finish, in the caller's thread.
 */
#include "capture/encoding_pipeline.h"

#include <exception>
#include <utility>

#include "capture/capture_error.h"
#include "capture/interruption.h"

namespace crescent::capture {

EncodingPipeline::EncodingPipeline(std::unique_ptr<VideoWriter> writer)
    : writer_(std::move(writer)), thread_([this] { work(); }) {}

EncodingPipeline::~EncodingPipeline() {
    if (!thread_.joinable()) return;
    // Set before the queue is abandoned, so that the worker sees it when its loop ends and leaves
    // the writer unfinished.
    dropped_ = true;
    queue_.abandon();
    thread_.join();
}

void EncodingPipeline::push(VideoChunk chunk) {
    if (!queue_.push(std::move(chunk))) throwFailure();
}

void EncodingPipeline::finish() {
    queue_.close();
    // Joining also makes the destructor return at once afterwards.
    thread_.join();
    std::lock_guard lock(failureMutex_);
    if (failure_) throw CaptureError(*failure_);
}

void EncodingPipeline::throwFailure() {
    std::lock_guard lock(failureMutex_);
    throw CaptureError(failure_.value_or("the video's writer has stopped"));
}

void EncodingPipeline::work() {
    try {
        while (std::optional<VideoChunk> chunk = queue_.pop()) {
            // The encoder may be well behind the show: an interruption stops it too.
            if (interrupted()) throw CaptureError("interrupted");
            if (chunk->picture) writer_->showPicture(*chunk->picture);
            if (chunk->frames > 0) writer_->writeFrames(chunk->frames);
            if (!chunk->samples.empty()) writer_->writeSamples(chunk->samples);
            framesWritten_.fetch_add(chunk->frames, std::memory_order_relaxed);
        }
        if (!dropped_) writer_->finish();
    } catch (const std::exception& error) {
        {
            // The reason is stored before the queue is abandoned, so that a push turned away finds
            // it.
            std::lock_guard lock(failureMutex_);
            failure_ = error.what();
        }
        queue_.abandon();
    }
}

}  // namespace crescent::capture
