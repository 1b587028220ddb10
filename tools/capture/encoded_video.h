// A compressed or lossless video file, with its sound when its format has any, written
// through FFmpeg's libraries in the muxer and encoders its format's facts name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture/output_file.h"
#include "capture/video_format.h"
#include "capture/video_writer.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace crescent::capture {

class EncodedVideoFile final : public VideoWriter {
public:
    // Opens `name.written` as a file of the format `facts` describe (whatever its name) and
    // that format's encoders. Failures, a muxer or encoder this FFmpeg lacks among them, are
    // CaptureErrors naming `name.shown`, the name the user gave; nothing is left open.
    EncodedVideoFile(const OutputName& name, const VideoFormatFacts& facts);
    ~EncodedVideoFile() override;

    void showPicture(const Picture& picture) override;
    void writeFrames(std::int64_t frames) override;
    void writeSamples(std::span<const std::int16_t> samples) override;
    void finish() override;

private:
    struct Stream {
        AVCodecContext* codec = nullptr;
        AVStream* stream = nullptr;
    };

    // The encoder of that name, and a new stream of the file for it, both in `stream`.
    const AVCodec& addStream(Stream& stream, const char* encoderName);
    // Opens the stream's encoder as configured, then describes the stream by it.
    void openStream(Stream& stream, const AVCodec& encoder, std::span<const EncoderOption> options,
                    const std::string& what);
    void openVideo();
    void openSound();
    void encodeSoundFrame(std::span<const std::int16_t> samples);
    // Sends one frame (null: the end) and writes every packet the encoder has ready.
    void encode(Stream& stream, const AVFrame* frame);
    void check(int result, const std::string& doing);
    // Checks a write into the file, and that the file's writer has not failed beneath it: the
    // first write the disk refuses ends the run, in every format.
    void checkWritten(int result);
    [[noreturn]] void fail(const std::string& reason);
    // Frees whatever the libraries hold.
    void release();

    std::filesystem::path shownName_;
    const VideoFormatFacts& facts_;
    AVFormatContext* file_ = nullptr;
    Stream video_;
    Stream sound_;  // no codec for a format without sound
    AVFrame* picture_ = nullptr;
    AVFrame* soundFrame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int64_t framesSent_ = 0;
    std::int64_t samplesSent_ = 0;
    int soundFrameSamples_ = 0;  // what the sound encoder takes at a time, the last frame aside
    std::vector<std::int16_t> pendingSamples_;
};

}  // namespace crescent::capture
