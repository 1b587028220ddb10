/*
 * Encodes the show's pictures and sound with FFmpeg's libraries into one container file. The
 * constructor opens the encoders, then the file, and writes the header. After that showPicture
 * fills the current picture, writeFrames sends it as often as it is to be seen, and writeSamples
 * cuts the sound into the encoder's frames. Both streams go through encode, which shares one
 * packet between them. finish must come last to drain the encoders and write the trailer, since
 * the destructor just releases. FFmpeg's negative results become CaptureError.
 */
#include "capture/encoded_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <thread>
#include <utility>

#include "capture/capture_error.h"
#include "capture/picture_scaling.h"
#include "capture/run_sound.h"
#include "platform/colour_widening.h"

namespace crescent::capture {

namespace {

// av_strerror puts a generic text in the buffer for a code it doesn't know, so its result needs no
// check.
std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The options as FFmpeg takes them; whatever the library leaves in it is freed.
class OptionList {
public:
    explicit OptionList(std::span<const EncoderOption> options) {
        for (const EncoderOption& option : options)
            av_dict_set(&list_, option.name, option.value, 0);
    }
    ~OptionList() { av_dict_free(&list_); }
    // A copy would free the same dictionary twice.
    OptionList(const OptionList&) = delete;
    OptionList& operator=(const OptionList&) = delete;
    // The address is handed over because the library replaces the list with the options it did not
    // use. With no options it points to null, FFmpeg's empty dictionary.
    AVDictionary** get() { return &list_; }

private:
    AVDictionary* list_ = nullptr;
};

// The encoder's preferred sample format among those its samples can be given in.
AVSampleFormat soundFormatFor(const AVCodec& encoder) {
    // The encoder's list ends with AV_SAMPLE_FMT_NONE and its order decides: S32, FLTP, S16 gives
    // FLTP. The formats accepted here must match what encodeSoundFrame can fill. Without a list or
    // a match the result is AV_SAMPLE_FMT_NONE, which openSound refuses.
    for (const AVSampleFormat* format = encoder.sample_fmts;
         format != nullptr && *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (*format == AV_SAMPLE_FMT_S16 || *format == AV_SAMPLE_FMT_FLT ||
            *format == AV_SAMPLE_FMT_FLTP) {
            return *format;
        }
    }
    return AV_SAMPLE_FMT_NONE;
}

// FFmpeg's layout of the frames a conversion makes; none for the capture's own writer's.
AVPixelFormat pixelFormatOf(PictureConversion conversion) {
    switch (conversion) {
        case PictureConversion::scaledStudioYuv420:
            return AV_PIX_FMT_YUV420P;
        case PictureConversion::screenBgr0:
            return AV_PIX_FMT_BGR0;
        case PictureConversion::screenStudioYuv444:
            break;
    }
    return AV_PIX_FMT_NONE;
}

}  // namespace

EncodedVideoFile::EncodedVideoFile(const OutputName& name, const VideoFormatFacts& facts)
    : shownName_(name.shown), facts_(facts) {
    const std::filesystem::path& path = name.written;
    // The libraries' own chatter would break into the progress line; their errors still show.
    av_log_set_level(AV_LOG_ERROR);
    // The destructor does not run for an object whose constructor throws, so whatever was made so
    // far is released in the handler.
    try {
        if (facts_.muxer == nullptr || facts_.videoEncoder == nullptr) {
            fail("the capture writes this format itself");
        }
        // Asked first so that a missing muxer is reported by name rather than as a general failure
        // to prepare the file.
        if (av_guess_format(facts_.muxer, nullptr, nullptr) == nullptr) {
            fail(std::string("this FFmpeg has no ") + facts_.muxer + " muxer");
        }
        // The muxer is given by name, so the format does not depend on the path's extension.
        check(avformat_alloc_output_context2(&file_, nullptr, facts_.muxer, path.c_str()),
              "cannot prepare the file");
        packet_ = av_packet_alloc();
        picture_ = av_frame_alloc();
        soundFrame_ = av_frame_alloc();
        if (packet_ == nullptr || picture_ == nullptr || soundFrame_ == nullptr) {
            fail("out of memory");
        }
        // The header describes the streams, so both must be added and their encoders opened before
        // it is written.
        openVideo();
        if (facts_.soundEncoder != nullptr) openSound();
        check(avio_open(&file_->pb, path.c_str(), AVIO_FLAG_WRITE), "cannot open");
        OptionList muxerOptions(facts_.muxerOptions);
        check(avformat_write_header(file_, muxerOptions.get()), "cannot start");
    } catch (...) {
        release();
        throw;
    }
}

EncodedVideoFile::~EncodedVideoFile() {
    release();
}

// Serves both a half-built object and a finished one: the FFmpeg calls accept null and reset the
// pointers they free. After finish the file is already closed and its pb null. The streams belong
// to file_ and go with it, but the codec contexts are separate and need their own calls.
void EncodedVideoFile::release() {
    avcodec_free_context(&video_.codec);
    avcodec_free_context(&sound_.codec);
    av_frame_free(&picture_);
    av_frame_free(&soundFrame_);
    av_packet_free(&packet_);
    if (file_ != nullptr) {
        avio_closep(&file_->pb);
        avformat_free_context(file_);
        file_ = nullptr;
    }
}

// Needs file_, which owns the new stream. The codec context is stored in `stream` before anything
// is checked, so release finds it if a later step fails. The caller fills in the context and then
// calls openStream.
const AVCodec& EncodedVideoFile::addStream(Stream& stream, const char* encoderName) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (encoder == nullptr) fail(std::string("this FFmpeg has no ") + encoderName + " encoder");
    stream.codec = avcodec_alloc_context3(encoder);
    stream.stream = avformat_new_stream(file_, nullptr);
    if (stream.codec == nullptr || stream.stream == nullptr) fail("out of memory");
    return *encoder;
}

void EncodedVideoFile::openStream(Stream& stream, const AVCodec& encoder,
                                  std::span<const EncoderOption> options, const std::string& what) {
    // Such containers keep the codec's setup data once, in the file's header. The encoder has to
    // know this before it is opened.
    if ((file_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        stream.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    OptionList list(options);
    check(avcodec_open2(stream.codec, &encoder, list.get()),
          "cannot start the " + what + " encoder");
    // Copied after opening, because the encoder may produce its setup data only then.
    check(avcodec_parameters_from_context(stream.stream->codecpar, stream.codec),
          "cannot describe the " + what);
    // A wish, not a promise: the muxer may choose another time base when the header is written,
    // which is why encode rescales every packet.
    stream.stream->time_base = stream.codec->time_base;
}

void EncodedVideoFile::openVideo() {
    const AVCodec& encoder = addStream(video_, facts_.videoEncoder);
    AVCodecContext& codec = *video_.codec;
    codec.width = facts_.width;
    codec.height = facts_.height;
    // Unscaled, a pixel is 5 wide to 6 tall, so players show the picture at 4:3.
    codec.sample_aspect_ratio = {facts_.pixelAspectWidth, facts_.pixelAspectHeight};
    codec.pix_fmt = pixelFormatOf(facts_.picture);
    if (codec.pix_fmt == AV_PIX_FMT_NONE) fail("the capture writes this picture itself");
    // One tick is one frame, so a picture's pts is simply its frame number: frame 140 is shown at
    // 2 s.
    codec.time_base = {1, videoFramesPerSecond};
    codec.framerate = {videoFramesPerSecond, 1};
    // The encoder's own threads, as many as help.
    codec.thread_count = static_cast<int>(std::min<unsigned>(
        facts_.encoderThreads, std::max(1u, std::thread::hardware_concurrency())));
    // The colours are the display's sRGB ones (BT.709's primaries, sRGB's transfer), carried
    // as BT.601 studio-range YCbCr (said outright, since players guess BT.709's matrix for a
    // picture this large) or as full-range RGB.
    codec.color_primaries = AVCOL_PRI_BT709;
    codec.color_trc = AVCOL_TRC_IEC61966_2_1;
    if (facts_.picture == PictureConversion::scaledStudioYuv420) {
        codec.colorspace = AVCOL_SPC_SMPTE170M;
        codec.color_range = AVCOL_RANGE_MPEG;
    } else {
        codec.colorspace = AVCOL_SPC_RGB;
        codec.color_range = AVCOL_RANGE_JPEG;
    }
    // All of the codec's settings have to be in place by now, as opening the encoder reads them.
    openStream(video_, encoder, facts_.videoOptions, "video");
    video_.stream->avg_frame_rate = codec.framerate;
    video_.stream->sample_aspect_ratio = codec.sample_aspect_ratio;

    picture_->format = codec.pix_fmt;
    picture_->width = codec.width;
    picture_->height = codec.height;
    // FFmpeg picks the row alignment, so a row may be longer than the picture is wide; showPicture
    // passes each plane's linesize along for that reason.
    check(av_frame_get_buffer(picture_, 0), "cannot make a picture");
}

void EncodedVideoFile::openSound() {
    const AVCodec& encoder = addStream(sound_, facts_.soundEncoder);
    AVCodecContext& codec = *sound_.codec;
    codec.sample_fmt = soundFormatFor(encoder);
    if (codec.sample_fmt == AV_SAMPLE_FMT_NONE) {
        fail(std::string("the ") + facts_.soundEncoder + " encoder takes no sample format we make");
    }
    codec.sample_rate = soundSampleRate;
    // One channel: mono.
    av_channel_layout_default(&codec.ch_layout, 1);
    codec.bit_rate = facts_.soundBitRate;
    // One tick is one sample, so a sound frame's pts is the number of samples before it.
    codec.time_base = {1, soundSampleRate};
    // Opened before the frame is sized, because the encoder sets frame_size while opening.
    openStream(sound_, encoder, {}, "sound");

    // An encoder that takes any length of frame gets 20 ms at a time.
    soundFrameSamples_ = codec.frame_size > 0 ? codec.frame_size : soundSampleRate / 50;
    soundFrame_->nb_samples = soundFrameSamples_;
    soundFrame_->format = codec.sample_fmt;
    soundFrame_->sample_rate = codec.sample_rate;
    check(av_channel_layout_copy(&soundFrame_->ch_layout, &codec.ch_layout), "out of memory");
    check(av_frame_get_buffer(soundFrame_, 0), "cannot make a sound frame");
}

// Repeats the current picture under successive numbers: with 10 frames sent, a call for 3 sends
// 10, 11 and 12. showPicture must have filled the picture before the first call.
void EncodedVideoFile::writeFrames(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i) {
        picture_->pts = framesSent_++;
        encode(video_, picture_);
    }
}

// Sends nothing to the encoder; the picture stays current for each writeFrames call until it is
// replaced.
void EncodedVideoFile::showPicture(const Picture& picture) {
    // The encoder may still hold the last picture: then this gets a buffer of its own.
    check(av_frame_make_writable(picture_), "cannot make a picture");
    switch (facts_.picture) {
        case PictureConversion::scaledStudioYuv420:
            scaleToYuv420(picture, {picture_->data[0], picture_->linesize[0]},
                          {picture_->data[1], picture_->linesize[1]},
                          {picture_->data[2], picture_->linesize[2]});
            break;
        case PictureConversion::screenBgr0:
            // Blue, green, red and an unused byte in memory: the display's own widened colours.
            platform::convertToArgb(picture.pixels, picture.palette, picture_->data[0],
                                    picture_->linesize[0]);
            break;
        case PictureConversion::screenStudioYuv444:
            break;  // never opened: pixelFormatOf has none for it
    }
}

// Takes any number of samples and keeps what does not fill a frame for the next call. With frames
// of 1024 and 2500 samples pending, two frames are encoded, `used` ends at 2048 and 452 samples
// stay. A format without sound ignores them.
void EncodedVideoFile::writeSamples(std::span<const std::int16_t> samples) {
    if (sound_.codec == nullptr) return;
    pendingSamples_.insert(pendingSamples_.end(), samples.begin(), samples.end());
    const auto frameSamples = static_cast<std::size_t>(soundFrameSamples_);
    std::size_t used = 0;
    for (; pendingSamples_.size() - used >= frameSamples; used += frameSamples) {
        encodeSoundFrame(std::span(pendingSamples_).subspan(used, frameSamples));
    }
    // Removed once, after the loop, so the samples behind `used` are not moved for each frame.
    pendingSamples_.erase(pendingSamples_.begin(),
                          pendingSamples_.begin() + static_cast<std::ptrdiff_t>(used));
}

// Takes at most soundFrameSamples_ samples, the size the buffer was made for. A shorter frame is
// for the end of the sound, since an encoder with a fixed frame size accepts one only as the last.
void EncodedVideoFile::encodeSoundFrame(std::span<const std::int16_t> samples) {
    check(av_frame_make_writable(soundFrame_), "cannot make a sound frame");
    soundFrame_->nb_samples = static_cast<int>(samples.size());
    if (sound_.codec->sample_fmt == AV_SAMPLE_FMT_S16) {
        std::copy(samples.begin(), samples.end(),
                  reinterpret_cast<std::int16_t*>(soundFrame_->data[0]));
    } else {
        // Mono, so planar and packed floats are laid out alike.
        auto* out = reinterpret_cast<float*>(soundFrame_->data[0]);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Maps the 16-bit range to -1 up to just under 1: -32768 becomes -1.0 and 16384
            // becomes 0.5.
            out[i] = static_cast<float>(samples[i]) / 32768.0f;
        }
    }
    soundFrame_->pts = samplesSent_;
    samplesSent_ += soundFrame_->nb_samples;
    encode(sound_, soundFrame_);
}

// Called once, after the last picture and sample: a drained encoder takes no more frames. It is
// separate from the destructor so that failures of the last writes can be thrown.
void EncodedVideoFile::finish() {
    // The last sound frame may be short.
    if (!pendingSamples_.empty()) {
        encodeSoundFrame(pendingSamples_);
        pendingSamples_.clear();
    }
    // A null frame tells the encoder that the input has ended, and encode then collects the
    // packets it was still holding. The trailer has to wait for them.
    encode(video_, nullptr);
    if (sound_.codec != nullptr) encode(sound_, nullptr);
    checkWritten(av_write_trailer(file_));
    // Closing writes out what is still buffered, so its result counts too. It also sets pb to null
    // before checkWritten looks at it.
    checkWritten(avio_closep(&file_->pb));
}

// One frame may yield no packet, or several. Taking packets until the encoder wants more input
// (EAGAIN) or is drained (EOF) leaves it ready for the next frame.
void EncodedVideoFile::encode(Stream& stream, const AVFrame* frame) {
    check(avcodec_send_frame(stream.codec, frame), "cannot encode");
    for (;;) {
        const int received = avcodec_receive_packet(stream.codec, packet_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        check(received, "cannot encode");
        // Every frame lasts one seventieth of a second, the last one too.
        if (&stream == &video_) packet_->duration = 1;
        // Converts pts, dts and duration together, so the duration must be set before. With a
        // stream time base of 1/1000, video pts 70 becomes 1000.
        av_packet_rescale_ts(packet_, stream.codec->time_base, stream.stream->time_base);
        packet_->stream_index = stream.stream->index;
        // Holds packets back as needed to order the two streams by time. It takes over the
        // packet's data and leaves packet_ blank for the next round.
        checkWritten(av_interleaved_write_frame(file_, packet_));
    }
}

// For calls that write to the file: a result that looks fine is replaced by the writer's stored
// error, which is 0 if nothing went wrong. Once the file is closed, the result stands alone.
void EncodedVideoFile::checkWritten(int result) {
    // A muxer may buffer and report nothing, while the file's writer has already failed.
    if (result >= 0 && file_->pb != nullptr) result = file_->pb->error;
    if (result < 0) fail(errorText(result));
}

// Zero and positive results count as success, as FFmpeg's errors are negative.
void EncodedVideoFile::check(int result, const std::string& doing) {
    if (result < 0) fail(doing + ": " + errorText(result));
}

// Names the output by its shown name, not the path being written. The constructor sets that name
// before any step that can fail.
void EncodedVideoFile::fail(const std::string& reason) {
    throw CaptureError("cannot write '" + shownName_.string() + "': " + reason);
}

}  // namespace crescent::capture
