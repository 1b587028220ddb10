// The capture tool's hand-over between the show's thread and the video's writer: the bounded
// queue and the pipeline around it. The test command also runs these under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "capture/bounded_queue.h"
#include "capture/capture_error.h"
#include "capture/encoding_pipeline.h"

namespace crescent::capture {
namespace {

// The queue has room for 4 items and 20000 go through it, so the two threads keep meeting at a
// full or an empty queue. Comparing the whole sequence shows a lost, doubled or swapped item
// alike.
TEST(BoundedQueue, CarriesEveryItemInOrderFromAFastProducerToASlowerConsumer) {
    constexpr int total = 20000;
    BoundedQueue<int> queue(4);
    std::thread producer([&queue] {
        for (int item = 0; item < total; ++item) ASSERT_TRUE(queue.push(item));
        // Closing lets pop() return nothing once the queued items are taken; it is what ends the
        // consumer's loop below.
        queue.close();
    });
    std::vector<int> received;
    while (std::optional<int> item = queue.pop()) {
        received.push_back(*item);
        if (received.size() % 1000 == 0) std::this_thread::yield();
    }
    // The producer has to be joined before its std::thread is destroyed, or the program would be
    // terminated.
    producer.join();
    std::vector<int> expected(total);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(received, expected);
}

TEST(BoundedQueue, AbandoningReleasesAProducerWaitingOnAFullQueue) {
    BoundedQueue<int> queue(2);
    ASSERT_TRUE(queue.push(1));
    ASSERT_TRUE(queue.push(2));
    // It starts as true, so the false expected below can only have come from push().
    bool third = true;
    std::thread producer([&queue, &third] { third = queue.push(3); });
    // The producer may not have reached its push yet. Either order must give false, since nothing
    // is popped and the queue stays full until it is abandoned.
    queue.abandon();
    producer.join();
    EXPECT_FALSE(third);
    // The items 1 and 2, although accepted, are no longer handed out after abandon().
    EXPECT_FALSE(queue.pop().has_value());
}

// What the writer was given, on the pipeline's thread; read after finish() has joined it.
struct Written {
    int pictures = 0;
    std::int64_t frames = 0;
    std::vector<std::int16_t> samples;
    bool finished = false;
};

// The pipeline owns the writer, so what it receives goes into a Written that belongs to the test
// and outlives both.
class RecordingWriter : public VideoWriter {
public:
    RecordingWriter(Written& written, std::int64_t failAtFrame)
        : written_(written), failAtFrame_(failAtFrame) {}
    void showPicture(const Picture&) override { ++written_.pictures; }
    void writeFrames(std::int64_t frames) override {
        // The frames are counted before the check, so the call that reaches the limit is the one
        // that throws: with a limit of 100 and 2 frames a chunk, the 50th.
        written_.frames += frames;
        if (written_.frames >= failAtFrame_) throw std::runtime_error("the disk is full");
    }
    void writeSamples(std::span<const std::int16_t> samples) override {
        written_.samples.insert(written_.samples.end(), samples.begin(), samples.end());
    }
    void finish() override { written_.finished = true; }

private:
    Written& written_;
    const std::int64_t failAtFrame_;
};

// The samples carry the chunk's index and its negative, so the recorded sound shows the order of
// the chunks. Indices 0, 10, 20 and so on bring a picture.
VideoChunk chunk(std::int64_t index) {
    VideoChunk chunk;
    if (index % 10 == 0) chunk.picture = std::make_unique<Picture>();
    chunk.frames = 2;
    chunk.samples = {static_cast<std::int16_t>(index), static_cast<std::int16_t>(-index)};
    return chunk;
}

TEST(EncodingPipeline, WritesEveryChunkInOrderOnItsOwnThread) {
    constexpr std::int64_t chunks = 1000;
    Written written;
    {
        // The limit of 2001 frames lies one above the 2000 written, so this writer does not fail.
        EncodingPipeline pipeline(std::make_unique<RecordingWriter>(written, chunks * 2 + 1));
        for (std::int64_t index = 0; index < chunks; ++index) pipeline.push(chunk(index));
        pipeline.finish();
        EXPECT_EQ(pipeline.framesWritten(), chunks * 2);
    }
    EXPECT_EQ(written.pictures, chunks / 10);
    EXPECT_EQ(written.frames, chunks * 2);
    std::vector<std::int16_t> expected;
    for (std::int64_t index = 0; index < chunks; ++index) {
        expected.push_back(static_cast<std::int16_t>(index));
        expected.push_back(static_cast<std::int16_t>(-index));
    }
    EXPECT_EQ(written.samples, expected);
    EXPECT_TRUE(written.finished);
}

TEST(EncodingPipeline, AWritersFailureReachesTheShowsThreadAndNothingIsFinished) {
    Written written;
    EncodingPipeline pipeline(std::make_unique<RecordingWriter>(written, 100));
    // The writer fails at its 50th chunk; the pushes after it fail once the queue has
    // noticed, at the latest when the queue's room runs out.
    constexpr auto pushes = static_cast<std::int64_t>(50 + EncodingPipeline::queueChunks + 1);
    EXPECT_THROW(
        {
            for (std::int64_t index = 0; index < pushes; ++index) pipeline.push(chunk(index));
        },
        CaptureError);
    try {
        // The failure has already been thrown out of push(), and finish() must still report it,
        // with the writer's own message.
        pipeline.finish();
        ADD_FAILURE() << "finish() did not report the writer's failure";
    } catch (const CaptureError& error) {
        EXPECT_STREQ(error.what(), "the disk is full");
    }
    EXPECT_FALSE(written.finished);
}

}  // namespace
}  // namespace crescent::capture
