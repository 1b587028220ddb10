// Writes a video beside the show: the show's thread hands over chunks of frames and sound
// through a bounded queue, and a thread of the pipeline's own encodes and writes them, using
// the encoder's threads besides. Memory stays bounded however long the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/bounded_queue.h"
#include "capture/picture.h"
#include "capture/video_writer.h"

namespace crescent::capture {

// The frames due at one advance of the clock, and the sound that has become final by then.
struct VideoChunk {
    std::unique_ptr<const Picture> picture;  // null: the same picture as the chunk before
    std::int64_t frames = 0;
    std::vector<std::int16_t> samples;
};

class EncodingPipeline {
public:
    // At most this many chunks wait: each holds at most one picture (64,768 bytes) and a
    // frame's sound, so the queue holds under 2.2 MB.
    static constexpr std::size_t queueChunks = 32;

    // Starts the thread that writes into `writer`.
    explicit EncodingPipeline(std::unique_ptr<VideoWriter> writer);
    // Stops the thread, dropping what waits, unless `finish` has run.
    ~EncodingPipeline();
    EncodingPipeline(const EncodingPipeline&) = delete;
    EncodingPipeline& operator=(const EncodingPipeline&) = delete;

    // Hands a chunk over, waiting while the queue is full. The first chunk carries a picture.
    // Throws CaptureError once the writer has failed.
    void push(VideoChunk chunk);
    // Waits until everything is written and the writer has finished; throws its failure.
    void finish();

    // Frames the writer has taken so far; read from any thread.
    std::int64_t framesWritten() const { return framesWritten_.load(std::memory_order_relaxed); }

private:
    void work();
    [[noreturn]] void throwFailure();

    std::unique_ptr<VideoWriter> writer_;
    BoundedQueue<VideoChunk> queue_{queueChunks};
    std::atomic<std::int64_t> framesWritten_{0};
    std::atomic<bool> dropped_{false};  // the run is being abandoned: nothing is finished
    std::mutex failureMutex_;
    std::optional<std::string> failure_;
    std::thread thread_;
};

}  // namespace crescent::capture
