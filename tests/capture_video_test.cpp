// crescent-capture's videos, read back through FFmpeg's own demuxers and decoders: their
// streams, their length in frames and in sound, their pixels, and how the tool reports and
// fails.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture/capture_error.h"
#include "capture/capture_run.h"
#include "capture/clip.h"
#include "capture/encoded_video.h"
#include "capture/pending_file.h"
#include "capture/picture_files.h"
#include "capture/picture_scaling.h"
#include "capture/progress_report.h"
#include "capture/show_timetable.h"
#include "capture/sound_file.h"
#include "capture/studio_colour.h"
#include "capture/video_format.h"
#include "capture_testing.h"
#include "platform/colour_widening.h"
#include "platform/time_units.h"

namespace crescent::capture {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using platform::screenHeight;
using platform::screenWidth;

// ---- Reading a video back -------------------------------------------------------------------

struct VideoFacts {
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    AVRational pixelAspect{0, 1};
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    double framesPerSecond = 0;
    std::int64_t frames = 0;  // video packets
    double videoSeconds = 0;  // from the first frame's start to the last frame's end
    AVCodecID soundCodec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> sound;  // decoded, as 16-bit samples
    // The last frame decoded: its planes, rows packed.
    std::vector<std::vector<std::uint8_t>> lastFrame;
    // Every frame decoded, as a hash of its planes.
    std::vector<std::size_t> frameHashes;
};

// Decoded samples as 16-bit values: integers as they are, floats scaled back.
void appendSamples(const AVFrame& frame, std::vector<std::int16_t>& sound) {
    for (int i = 0; i < frame.nb_samples; ++i) {
        switch (frame.format) {
            case AV_SAMPLE_FMT_S16:
            case AV_SAMPLE_FMT_S16P:
                sound.push_back(reinterpret_cast<const std::int16_t*>(frame.data[0])[i]);
                break;
            case AV_SAMPLE_FMT_FLT:
            case AV_SAMPLE_FMT_FLTP: {
                const float value = reinterpret_cast<const float*>(frame.data[0])[i];
                sound.push_back(static_cast<std::int16_t>(
                    std::clamp(std::lround(value * 32768.0f), -32768L, 32767L)));
                break;
            }
            default:
                ADD_FAILURE() << "sample format " << frame.format;
                return;
        }
    }
}

void keepFrame(const AVFrame& frame, VideoFacts& facts) {
    facts.lastFrame.clear();
    const bool packed = frame.format == AV_PIX_FMT_BGR0;
    for (int plane = 0; plane < (packed ? 1 : 3); ++plane) {
        const int sub = plane == 0 ? 1 : 2;
        const int rowBytes = packed ? 4 * frame.width : frame.width / sub;
        const int rows = plane == 0 ? frame.height : frame.height / sub;
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < rows; ++y) {
            const std::uint8_t* row = frame.data[plane] + y * frame.linesize[plane];
            bytes.insert(bytes.end(), row, row + rowBytes);
        }
        facts.lastFrame.push_back(std::move(bytes));
    }
    std::string all;
    for (const std::vector<std::uint8_t>& plane : facts.lastFrame) {
        all.append(reinterpret_cast<const char*>(plane.data()), plane.size());
    }
    facts.frameHashes.push_back(std::hash<std::string>{}(all));
}

// Everything decoded, every packet read.
VideoFacts readVideo(const fs::path& path) {
    VideoFacts facts;
    AVFormatContext* file = nullptr;
    if (avformat_open_input(&file, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return facts;
    }
    avformat_find_stream_info(file, nullptr);
    std::map<int, AVCodecContext*> decoders;
    for (unsigned i = 0; i < file->nb_streams; ++i) {
        const AVStream& stream = *file->streams[i];
        const AVCodecParameters& parameters = *stream.codecpar;
        AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(parameters.codec_id));
        avcodec_parameters_to_context(decoder, &parameters);
        decoder->pkt_timebase = stream.time_base;
        avcodec_open2(decoder, nullptr, nullptr);
        decoders[static_cast<int>(i)] = decoder;
        if (parameters.codec_type == AVMEDIA_TYPE_VIDEO) {
            facts.videoCodec = parameters.codec_id;
            facts.width = parameters.width;
            facts.height = parameters.height;
            facts.pixelAspect = stream.sample_aspect_ratio;
            facts.pixelFormat = static_cast<AVPixelFormat>(parameters.format);
            facts.primaries = parameters.color_primaries;
            facts.transfer = parameters.color_trc;
            facts.matrix = parameters.color_space;
            facts.range = parameters.color_range;
            facts.framesPerSecond = av_q2d(stream.avg_frame_rate);
        } else if (parameters.codec_type == AVMEDIA_TYPE_AUDIO) {
            facts.soundCodec = parameters.codec_id;
            facts.sampleRate = parameters.sample_rate;
            facts.channels = parameters.ch_layout.nb_channels;
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::int64_t firstStart = INT64_MAX;
    std::int64_t lastEnd = INT64_MIN;
    AVRational videoTimeBase{1, 1};
    const auto drain = [&](AVCodecContext* decoder) {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                keepFrame(*frame, facts);
            } else {
                appendSamples(*frame, facts.sound);
            }
        }
    };
    while (av_read_frame(file, packet) >= 0) {
        const AVStream& stream = *file->streams[packet->stream_index];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++facts.frames;
            videoTimeBase = stream.time_base;
            firstStart = std::min(firstStart, packet->pts);
            lastEnd = std::max(lastEnd, packet->pts + packet->duration);
        }
        AVCodecContext* decoder = decoders[packet->stream_index];
        avcodec_send_packet(decoder, packet);
        drain(decoder);
        av_packet_unref(packet);
    }
    for (auto& [index, decoder] : decoders) {
        avcodec_send_packet(decoder, nullptr);
        drain(decoder);
        avcodec_free_context(&decoder);
    }
    facts.videoSeconds = static_cast<double>(lastEnd - firstStart) * av_q2d(videoTimeBase);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&file);
    return facts;
}

std::vector<std::int16_t> readWavSamples(const fs::path& path) {
    const std::string bytes = readFile(path);
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// ---- The run every format is checked on -----------------------------------------------------

// Space skips the bars, the fan and the pictures, and at the chirps' second poll it ends the
// repetition, so the run ends on the night sky after one pass of chirps, in about 6.6 s.
const std::map<std::int64_t, platform::KeyEntry> shortChirps{
    {1, {32, 0}}, {2, {32, 0}}, {3, {32, 0}}, {5, {32, 0}}};

struct FormatRun {
    fs::path out;
    fs::path video;
    CaptureSummary summary;
    VideoFacts facts;
};

const FormatRun& runIn(const std::string& extension) {
    static std::map<std::string, FormatRun> runs;
    if (const auto found = runs.find(extension); found != runs.end()) return found->second;
    const fs::path place = freshFolder("format-" + extension.substr(1));
    CaptureOptions options;
    options.outDir = place / "out";
    options.keys = shortChirps;
    options.video = place / ("show" + extension);
    fs::create_directories(options.outDir);
    FormatRun run{options.outDir, *options.video, runCapture(options, nullptr), {}};
    run.facts = readVideo(run.video);
    return runs.emplace(extension, std::move(run)).first->second;
}

// The formats FFmpeg's libraries write, and what FFmpeg's demuxers must find in each file:
// the show's picture scaled to 1600x1200 for the players' sake, or its 320x200 pixels kept,
// each 5 wide to 6 tall; sound, or none.
struct FormatCase {
    std::string extension;
    AVCodecID video;
    int width, height;
    AVRational pixelAspect;
    AVPixelFormat pixelFormat;
    AVCodecID sound;  // AV_CODEC_ID_NONE: no sound stream
};

const std::vector<FormatCase> formats{
    {".mp4", AV_CODEC_ID_H264, 1600, 1200, {1, 1}, AV_PIX_FMT_YUV420P, AV_CODEC_ID_AAC},
    {".webm", AV_CODEC_ID_VP9, 1600, 1200, {1, 1}, AV_PIX_FMT_YUV420P, AV_CODEC_ID_OPUS},
    {".mkv", AV_CODEC_ID_FFV1, 320, 200, {5, 6}, AV_PIX_FMT_BGR0, AV_CODEC_ID_FLAC},
};

TEST(CaptureVideo, EveryFormatFfmpegWritesHasItsCaseAndTheOthersAreTheCapturesOwn) {
    std::set<std::string> encoded;
    for (const VideoFormatFacts& facts : videoFormats()) {
        if (facts.muxer == nullptr) {
            EXPECT_EQ(facts.format, VideoFormat::y4m) << facts.extension;
        } else {
            encoded.insert(facts.extension);
        }
    }
    std::set<std::string> cases;
    for (const FormatCase& format : formats) cases.insert(format.extension);
    EXPECT_EQ(encoded, cases);
}

TEST(CaptureVideo, EveryFormatShowsTheScreenAtFourToThreeInWholePixels) {
    for (const VideoFormatFacts& facts : videoFormats()) {
        SCOPED_TRACE(facts.extension);
        EXPECT_EQ(facts.width * facts.pixelAspectWidth * 3,
                  facts.height * facts.pixelAspectHeight * 4);
        EXPECT_EQ(facts.width % platform::screenWidth, 0);
        EXPECT_EQ(facts.height % platform::screenHeight, 0);
        EXPECT_EQ(videoFormatFor(std::string("show") + facts.extension), facts.format);
    }
}

// Where the sound first rises above a quiet level.
std::int64_t firstSound(const std::vector<std::int16_t>& sound) {
    const auto loud = std::find_if(sound.begin(), sound.end(),
                                   [](std::int16_t sample) { return std::abs(sample) > 3000; });
    return loud - sound.begin();
}

double rms(const std::vector<std::int16_t>& sound) {
    double sum = 0;
    for (const std::int16_t sample : sound) sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(sound.size(), 1)));
}

TEST(CaptureVideo, EachFormatHoldsTheRunAtSeventyFramesASecondWithItsSoundInStep) {
    for (const FormatCase& format : formats) {
        SCOPED_TRACE(format.extension);
        const FormatRun& run = runIn(format.extension);
        const VideoFacts& facts = run.facts;
        EXPECT_EQ(facts.videoCodec, format.video);
        EXPECT_EQ(facts.width, format.width);
        EXPECT_EQ(facts.height, format.height);
        EXPECT_EQ(av_cmp_q(facts.pixelAspect, format.pixelAspect), 0)
            << facts.pixelAspect.num << ":" << facts.pixelAspect.den;
        EXPECT_EQ(facts.pixelFormat, format.pixelFormat);
        EXPECT_NEAR(facts.framesPerSecond, 70.0, 0.01);

        // Frames 0 to floor(70 T) for a run of T seconds, each lasting 1/70 s.
        const double seconds =
            static_cast<double>(run.summary.endUnits) / platform::timerUnitsPerSecond;
        EXPECT_NEAR(seconds, 6.61, 0.01);
        const auto frames = static_cast<std::int64_t>(std::floor(seconds * 70)) + 1;
        EXPECT_EQ(run.summary.frames, frames);
        EXPECT_EQ(facts.frames, frames);
        EXPECT_NEAR(facts.videoSeconds, seconds, 1.0 / 70);

        // The sound lasts the run within 50 ms and starts its chirps where sound.wav does.
        EXPECT_EQ(facts.soundCodec, format.sound);
        if (format.sound == AV_CODEC_ID_NONE) {
            EXPECT_TRUE(facts.sound.empty());
            continue;
        }
        EXPECT_EQ(facts.sampleRate, 48000);
        EXPECT_EQ(facts.channels, 1);
        EXPECT_NEAR(static_cast<double>(facts.sound.size()) / 48000, seconds, 0.05);
        const std::vector<std::int16_t> wav = readWavSamples(run.out / "sound.wav");
        EXPECT_NEAR(static_cast<double>(firstSound(facts.sound)),
                    static_cast<double>(firstSound(wav)), 48.0);  // 1 ms
        EXPECT_NEAR(rms(facts.sound), rms(wav), 0.1 * rms(wav));
        EXPECT_GT(rms(wav), 1000.0);
    }
}

// The checkpoint the run ended on: its pixels and palette, as the raw file holds them.
Picture lastCheckpoint(const fs::path& out) {
    const std::string raw = readFile(out / "r1-chirps.raw");
    Picture picture;
    EXPECT_EQ(raw.size(), rawPictureSize);
    if (raw.size() != rawPictureSize) return picture;
    std::memcpy(picture.pixels.data(), raw.data(), picture.pixels.size());
    for (std::size_t i = 0; i < 256; ++i) {
        const auto component = [&](std::size_t c) {
            return static_cast<std::uint8_t>(raw[platform::pixelCount + 3 * i + c]);
        };
        picture.palette[i] = {component(0), component(1), component(2)};
    }
    return picture;
}

TEST(CaptureVideo, EachFormatNamesItsColoursWholly) {
    // The display's colours are sRGB's: BT.709's primaries with sRGB's transfer; the
    // compressed formats carry them as BT.601 studio-range YCbCr, the lossless one as RGB.
    const struct {
        std::string extension;
        AVColorSpace matrix;
        AVColorRange range;
    } cases[] = {{".mp4", AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG},
                 {".webm", AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG},
                 {".mkv", AVCOL_SPC_RGB, AVCOL_RANGE_JPEG}};
    for (const auto& format : cases) {
        SCOPED_TRACE(format.extension);
        const VideoFacts& facts = runIn(format.extension).facts;
        EXPECT_EQ(facts.primaries, AVCOL_PRI_BT709);
        EXPECT_EQ(facts.transfer, AVCOL_TRC_IEC61966_2_1);
        EXPECT_EQ(facts.matrix, format.matrix);
        EXPECT_EQ(facts.range, format.range);
    }
}

TEST(CaptureVideo, TheMkvKeepsEveryPixelAndEverySample) {
    const FormatRun& run = runIn(".mkv");
    const Picture expected = lastCheckpoint(run.out);
    ASSERT_EQ(run.facts.lastFrame.size(), 1u);
    const std::vector<std::uint8_t>& frame = run.facts.lastFrame[0];
    ASSERT_EQ(frame.size(), 4u * platform::pixelCount);
    int wrong = 0;
    for (std::size_t i = 0; i < platform::pixelCount; ++i) {
        const platform::Rgb6 colour = expected.palette[expected.pixels[i]];
        // Blue, green, red, unused.
        wrong += frame[4 * i] != platform::widenComponent(colour.blue) ||
                 frame[4 * i + 1] != platform::widenComponent(colour.green) ||
                 frame[4 * i + 2] != platform::widenComponent(colour.red);
    }
    EXPECT_EQ(wrong, 0);
    // The night sky is not one colour, so the comparison means something.
    EXPECT_GT(std::set<std::uint8_t>(expected.pixels.begin(), expected.pixels.end()).size(), 4u);
    EXPECT_EQ(run.facts.sound, readWavSamples(run.out / "sound.wav"));
}

TEST(CaptureVideo, TheCompressedLastFrameShowsEachPixelsColourAtItsCentre) {
    // Within 8 steps of luma (of 219) and 12 of each colour difference (of 224): the lossy
    // codecs move single-pixel stars' colours by that much, and no more.
    constexpr int lumaTolerance = 8;
    constexpr int colourTolerance = 12;
    for (const std::string extension : {".mp4", ".webm"}) {
        SCOPED_TRACE(extension);
        const FormatRun& run = runIn(extension);
        const Picture expected = lastCheckpoint(run.out);
        const std::array<YCbCr, 256> colours = studioColours(expected.palette);
        ASSERT_EQ(run.facts.lastFrame.size(), 3u);
        const auto& [y, cb, cr] =
            std::tie(run.facts.lastFrame[0], run.facts.lastFrame[1], run.facts.lastFrame[2]);
        ASSERT_EQ(y.size(), 1600u * 1200u);
        ASSERT_EQ(cb.size(), 800u * 600u);
        ASSERT_EQ(cr.size(), 800u * 600u);
        int lumaWorst = 0;
        int colourWorst = 0;
        for (int row = 0; row < screenHeight; ++row) {
            for (int column = 0; column < screenWidth; ++column) {
                const YCbCr colour = colours[expected.pixels[row * screenWidth + column]];
                const int lumaX = 5 * column + 2;
                const int lumaY = 6 * row + 3;
                const std::size_t chroma = lumaY / 2 * 800 + lumaX / 2;
                lumaWorst = std::max(lumaWorst, std::abs(y[lumaY * 1600 + lumaX] - colour.y));
                colourWorst = std::max({colourWorst, std::abs(cb[chroma] - colour.cb),
                                        std::abs(cr[chroma] - colour.cr)});
            }
        }
        EXPECT_LE(lumaWorst, lumaTolerance);
        EXPECT_LE(colourWorst, colourTolerance);
    }
}

// ---- A format's row as the encoder reads it -------------------------------------------------

TEST(CaptureVideo, AMuxerOrEncoderThisFfmpegLacksFailsWithItsNameAndLeavesNoFile) {
    const VideoFormatFacts& mkv = factsOf(VideoFormat::mkv);
    struct Case {
        const char* what;
        VideoFormatFacts facts;
        std::string reason;
    };
    std::vector<Case> cases{{"muxer", mkv, "this FFmpeg has no no-such-muxer muxer"},
                            {"video encoder", mkv, "this FFmpeg has no no-such-video encoder"},
                            {"sound encoder", mkv, "this FFmpeg has no no-such-sound encoder"}};
    cases[0].facts.muxer = "no-such-muxer";
    cases[1].facts.videoEncoder = "no-such-video";
    cases[2].facts.soundEncoder = "no-such-sound";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path place = freshFolder(std::string("lacking-") + c.what);
        const fs::path video = place / "show.mkv";
        {
            PendingFiles outputs;
            const OutputName name = outputs.add(video);
            try {
                EncodedVideoFile file(name, c.facts);
                ADD_FAILURE() << "the file opened";
            } catch (const CaptureError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "cannot write '" + video.string() + "': " + c.reason);
            }
        }
        EXPECT_TRUE(fs::is_empty(place));
    }
}

TEST(CaptureVideo, AFormatWithoutSoundWritesThePictureAlone) {
    VideoFormatFacts silent = factsOf(VideoFormat::mkv);
    silent.soundEncoder = nullptr;
    const fs::path video = freshFolder("silent") / "show.mkv";
    {
        EncodedVideoFile file(video, silent);
        Picture picture;
        picture.palette[7] = {63, 0, 0};
        picture.pixels.fill(7);
        file.showPicture(picture);
        file.writeFrames(3);
        file.writeSamples(std::vector<std::int16_t>(4800, 1000));
        file.finish();
    }
    const VideoFacts facts = readVideo(video);
    EXPECT_EQ(facts.videoCodec, AV_CODEC_ID_FFV1);
    EXPECT_EQ(facts.frames, 3);
    EXPECT_EQ(facts.soundCodec, AV_CODEC_ID_NONE);
    EXPECT_TRUE(facts.sound.empty());
    // Red, whole: blue, green, red, unused.
    ASSERT_EQ(facts.lastFrame.size(), 1u);
    EXPECT_EQ(facts.lastFrame[0][0], 0);
    EXPECT_EQ(facts.lastFrame[0][2], 255);
}

// ---- Scaling --------------------------------------------------------------------------------

TEST(CaptureVideo, EachPixelBecomesFiveBySixAndStraddlingColourSamplesTakeTheMean) {
    // Colours 0 to 3 are black, white, red and blue; pixel (x, y) has colour (x + y) mod 4.
    Picture picture;
    picture.palette[1] = {63, 63, 63};
    picture.palette[2] = {63, 0, 0};
    picture.palette[3] = {0, 0, 63};
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            picture.pixels[static_cast<std::size_t>(y * screenWidth + x)] =
                static_cast<std::uint8_t>((x + y) % 4);
        }
    }
    std::vector<std::uint8_t> y(1600 * 1200), cb(800 * 600), cr(800 * 600);
    scaleToYuv420(picture, {y.data(), 1600}, {cb.data(), 800}, {cr.data(), 800});

    // BT.601 studio range of black, white, red and blue.
    const std::uint8_t luma[4] = {16, 235, 81, 41};
    for (int row = 0; row < 1200; ++row) {
        for (int column = 0; column < 1600; ++column) {
            ASSERT_EQ(y[static_cast<std::size_t>(row * 1600 + column)],
                      luma[(column / 5 + row / 6) % 4])
                << column << "," << row;
        }
    }
    // Colour samples 0 to 10 cover device columns 0-1, 2-3, ... 20-21: samples 2 (columns
    // 4-5) and 7 (14-15) straddle two pixels. Pixel row 0 runs black, white, red, blue,
    // black; pixel row 1 white, red, blue, black, white. Three colour rows each.
    const struct {
        int pixelRow;
        std::vector<int> cb, cr;
    } rows[] = {
        {0,
         {128, 128, 128, 128, 128, 90, 90, 165, 240, 240, 128},
         {128, 128, 128, 128, 128, 240, 240, 175, 110, 110, 128}},
        {1,
         {128, 128, 109, 90, 90, 240, 240, 184, 128, 128, 128},
         {128, 128, 184, 240, 240, 110, 110, 119, 128, 128, 128}},
    };
    for (const auto& expected : rows) {
        for (int row = 3 * expected.pixelRow; row < 3 * expected.pixelRow + 3; ++row) {
            for (std::size_t c = 0; c < expected.cb.size(); ++c) {
                EXPECT_EQ(cb[row * 800 + c], expected.cb[c]) << c << "," << row;
                EXPECT_EQ(cr[row * 800 + c], expected.cr[c]) << c << "," << row;
            }
        }
    }
}

// ---- Progress -------------------------------------------------------------------------------

TEST(CaptureVideo, TheProgressLineShowsShareFramesSpeedAndTimeLeft) {
    const struct {
        ProgressFigures figures;
        std::string bar;
    } cases[] = {
        // 30 s of show written in 10 s of an expected 90: a third done, 60 s to go at 3x.
        {{2100, 10.0, 90.0},
         "video  33% [######              ]   2100 frames   3.0x real time   0:20 left"},
        {{0, 0.0, 106.5},
         "video   0% [                    ]      0 frames   0.0x real time   -:-- left"},
        {{7455, 53.25, 106.5},
         "video 100% [####################]   7455 frames   2.0x real time   0:00 left"},
    };
    for (const auto& c : cases) EXPECT_EQ(progressBar(c.figures), c.bar);
    EXPECT_EQ(
        progressSummary({5989, 27.4, 85.6}, "show.mp4"),
        "video: 5989 frames (85.6 s of show) in show.mp4, written at 3.1x real time in 27.4 s");
}

TEST(CaptureVideo, TheRunsLengthIsEstimatedFromTheMomentsItHasReached) {
    // A timetable of the test's own: the bars at 4 s, the night sky at 20 s, the repetition
    // over at 100 s.
    ShowTimetable timetable;
    timetable.seconds[static_cast<std::size_t>(Checkpoint::bars)] = 4.0;
    timetable.seconds[static_cast<std::size_t>(Checkpoint::sky)] = 20.0;
    timetable.seconds.back() = 100.0;
    RunLengthEstimate estimate(timetable, 2);
    // Two whole repetitions ahead.
    EXPECT_DOUBLE_EQ(estimate.expectedSeconds(0), 200.0);
    EXPECT_DOUBLE_EQ(estimate.expectedSeconds(3.0), 200.0);
    // Keys skipped to the night sky: from there on, the rest of the repetition and one more.
    estimate.reached(Checkpoint::bars, 0.2);
    EXPECT_DOUBLE_EQ(estimate.expectedSeconds(1.0), 1.0 + 95.2 + 100.0);
    estimate.reached(Checkpoint::sky, 5.0);
    EXPECT_DOUBLE_EQ(estimate.expectedSeconds(10.0), 10.0 + 75.0 + 100.0);
    // A repetition that lasts longer than expected is simply nearly over.
    EXPECT_DOUBLE_EQ(estimate.expectedSeconds(90.0), 90.0 + 0.0 + 100.0);
    // The first repetition ended at 91 s: the second is all that is left.
    estimate.reached(crescent::lastCheckpoint, 91.0);
    EXPECT_DOUBLE_EQ(estimate.expectedSeconds(91.0), 91.0 + 100.0);
    EXPECT_DOUBLE_EQ(estimate.expectedSeconds(180.0), 180.0 + 11.0);
    EXPECT_DOUBLE_EQ(estimate.expectedSeconds(200.0), 200.0);
}

TEST(CaptureVideo, TheTimetableHasEveryCheckpointInOrderWithinARepetition) {
    // A keyless repetition's checkpoints, each reached after the one before, the last of them
    // ending the repetition: about a minute and three quarters of show.
    const ShowTimetable& timetable = showTimetable();
    for (std::size_t i = 0; i < timetable.seconds.size(); ++i) {
        std::printf("%-9s %7.3f s\n", std::string(checkpointRows[i].name).c_str(),
                    timetable.seconds[i]);
    }
    for (std::size_t i = 1; i < timetable.seconds.size(); ++i) {
        EXPECT_GT(timetable.seconds[i], timetable.seconds[i - 1]) << checkpointRows[i].name;
    }
    EXPECT_GT(timetable.at(Checkpoint::bars), 0.0);
    EXPECT_EQ(timetable.repetitionSeconds(), timetable.seconds.back());
    EXPECT_GT(timetable.repetitionSeconds(), 60.0);
    EXPECT_LT(timetable.repetitionSeconds(), 180.0);
}

// Runs the tool on a pseudo-terminal of its own and returns everything it wrote there.
std::string runOnTerminal(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(CRESCENT_CAPTURE_TOOL)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string written;
    char buffer[4096];
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) {
        written.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << written;
    return written;
}

TEST(CaptureVideo, OnATerminalTheProgressIsABarThatEndsComplete) {
    const fs::path place = freshFolder("terminal");
    const std::string written =
        runOnTerminal({"--out", (place / "out").string(), "--key", "1=32", "--key", "2=27",
                       "--video", (place / "show.mkv").string()});
    // The terminal turns each line end into a carriage return and a line feed.
    EXPECT_NE(written.find("\rvideo 100% [####################]     89 frames "), std::string::npos)
        << written;
    EXPECT_NE(written.find(" left\r\ncrescent-capture: 2 checkpoints, "), std::string::npos)
        << written;
    EXPECT_EQ(written.find("video: "), std::string::npos) << written;
}
// ---- Clips ----------------------------------------------------------------------------------

struct ClipRun {
    CaptureSummary summary;
    VideoFacts facts;
    std::vector<std::int16_t> wav;
};

ClipRun clipRun(const std::string& name, std::optional<Checkpoint> from, Checkpoint until) {
    const fs::path place = freshFolder("clip-" + name);
    CaptureOptions options;
    options.outDir = place / "out";
    options.video = place / "show.mkv";
    if (from) options.from = SceneMark{1, *from};
    options.until = SceneMark{1, until};
    fs::create_directories(options.outDir);
    ClipRun run{runCapture(options, nullptr, ProgressStyle::summary, findClip(options)), {}, {}};
    run.facts = readVideo(*options.video);
    run.wav = readWavSamples(options.outDir / "sound.wav");
    return run;
}

TEST(CaptureVideo, AClipHoldsTheWholeRunsFramesAndSamplesOfItsScenesTimedAsInTheRun) {
    // The run to the end of the wipe, and a clip of the fan alone: the backdrop comes before
    // it and the wipe after.
    const ClipRun whole = clipRun("whole", std::nullopt, Checkpoint::wipe);
    const ClipRun fan = clipRun("fan", Checkpoint::fan, Checkpoint::fan);
    const std::vector<std::size_t>& all = whole.facts.frameHashes;
    const std::vector<std::size_t>& clip = fan.facts.frameHashes;
    ASSERT_GT(clip.size(), 70u);  // the fan takes seconds to draw
    EXPECT_EQ(fan.summary.frames, static_cast<std::int64_t>(clip.size()));
    const auto at = std::search(all.begin(), all.end(), clip.begin(), clip.end());
    ASSERT_NE(at, all.end()) << "the clip's frames are not a stretch of the run's";
    const auto first = static_cast<std::int64_t>(at - all.begin());
    EXPECT_GT(first, 70);  // after the bars and the backdrop
    EXPECT_LT(first + fan.summary.frames + 70, whole.summary.frames);  // before the wipe
    // The sound starts with the first frame: at the first sample of frame f's moment, f/70 s.
    const std::int64_t firstSample = (first * 48000 + 69) / 70;
    ASSERT_GE(static_cast<std::int64_t>(whole.wav.size()),
              firstSample + static_cast<std::int64_t>(fan.wav.size()));
    EXPECT_TRUE(std::equal(fan.wav.begin(), fan.wav.end(), whole.wav.begin() + firstSample));
    EXPECT_EQ(fan.facts.sound, fan.wav);
    EXPECT_EQ(fan.summary.samples, static_cast<std::int64_t>(fan.wav.size()));
    // Both end together: the last frame's end and the last sample within a frame.
    EXPECT_NEAR(static_cast<double>(fan.wav.size()) / 48000, fan.facts.videoSeconds, 1.0 / 70);
}

}  // namespace
}  // namespace crescent::capture
