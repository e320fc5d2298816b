/*
 * Turns one MP4 or QuickTime input, from a file, a web address or memory, into RGBA pictures and
 * stereo float sound. Open and OpenMemory meet in OpenWith, which opens the demuxer, and Setup,
 * which opens the decoders. After that NextFrame and PumpAudio both pull from the one packet
 * stream through ReadPacket: pictures' packets wait in a queue, while sound is decoded at once and
 * waits in audioOut_ until TakeAudio. SeekToStart drops whatever was read ahead, so the stream can
 * be run through again.
 */
#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Enough to find the streams of any ordinary MP4, never a reason to read a whole huge file up front.
constexpr const char* kProbeBytes = "5000000";
constexpr const char* kAnalyzeMicroseconds = "5000000";
// A network read that stalls this long fails, so a dead server cannot hold the player.
constexpr const char* kNetworkTimeoutMicroseconds = "15000000";
// Pictures' packets queued while the sound is read ahead: a file interleaved this badly plays with gaps.
constexpr size_t kMaxQueuedPacketBytes = 64u << 20;
constexpr size_t kMaxAllocation = 256u << 20;
// The one demuxer allowed, by its FFmpeg name (it reads MP4 and QuickTime files).
constexpr const char* kMp4Demuxers = "mov,mp4,m4a,3gp,3g2,mj2";

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

bool IsWebAddress(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }

// Once per process, before FFmpeg reads anything. Its own lines would go to stderr from any thread,
// outside the app's log; what matters of them reaches the player as its error text, so only fatal ones are
// kept. And no single allocation may exceed kMaxAllocation: a damaged or hostile index can ask for
// gigabytes, which then fails as an error instead. The largest honest one is a picture of kMaxSide².
void SetUpLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_FATAL);
        av_max_alloc(kMaxAllocation);
    });
}

int Interrupted(void* flag) { return flag && static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; }

}  // namespace

// The state behind the custom I/O context: FFmpeg holds a pointer to it and calls Read and Seek.
// position stays between 0 and the size, since Read moves on by no more than what is left and Seek
// refuses places past the end, so the subtraction in Read cannot wrap.
struct VideoDecoder::MemoryInput {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    size_t position = 0;

    static int Read(void* opaque, uint8_t* buffer, int size) {
        auto* m = static_cast<MemoryInput*>(opaque);
        size_t left = m->bytes->size() - m->position;
        if (left == 0) return AVERROR_EOF;
        size_t n = std::min(left, static_cast<size_t>(std::max(size, 0)));
        std::memcpy(buffer, m->bytes->data() + m->position, n);
        m->position += n;
        return static_cast<int>(n);
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* m = static_cast<MemoryInput*>(opaque);
        const auto size = static_cast<int64_t>(m->bytes->size());
        int64_t base = 0;
        // AVSEEK_FORCE is a flag that may come along with the whence value, so it is masked off.
        // AVSEEK_SIZE asks for the length and moves nothing.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return size;
            case SEEK_SET: base = 0; break;
            case SEEK_CUR: base = static_cast<int64_t>(m->position); break;
            case SEEK_END: base = size; break;
            default: return -1;
        }
        // Compared by subtraction, so that a huge offset cannot overflow. With 100 bytes and the
        // position at 40, SEEK_CUR takes offsets from -40 to 60; 60 lands on the end, where the
        // next Read reports it.
        if (offset > size - base || offset < -base) return -1;
        m->position = static_cast<size_t>(base + offset);
        return base + offset;
    }
};

// The demuxer goes before the memory I/O context, since it reads through it. These calls accept
// null pointers, so a decoder whose opening stopped halfway is freed here as well.
VideoDecoder::~VideoDecoder() {
    for (AVPacket* p : videoPackets_) av_packet_free(&p);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    sws_freeContext(sws_);
    av_free(scratch_);
    swr_free(&swr_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
    // With AVFMT_FLAG_CUSTOM_IO, closing the input leaves the I/O context to us. Its buffer is
    // freed through the context, not through the pointer OpenMemory allocated, because FFmpeg may
    // have replaced it by then.
    if (memoryIo_) {
        av_freep(&memoryIo_->buffer);
        avio_context_free(&memoryIo_);
    }
}

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& url, std::string& error,
                                                 const std::atomic<bool>* abort) {
    SetUpLibrary();
    const bool network = IsWebAddress(url);
    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        error = url + ": " + ErrorText(AVERROR(ENOMEM));
        return nullptr;
    }
    // FFmpeg keeps the bare pointer, so the flag has to outlive the decoder.
    format->interrupt_callback = {Interrupted, const_cast<std::atomic<bool>*>(abort)};
    // A path is always a file, whatever it looks like ("concat:...", "subfile,,..."): FFmpeg reads the
    // protocol from the text before the first colon.
    std::string location = network ? url : "file:" + (url.starts_with("file://") ? url.substr(7) : url);
    return OpenWith(std::unique_ptr<VideoDecoder>(new VideoDecoder()), format, location,
                    network ? "http,https,tcp,tls" : "file", network, error);
}

std::unique_ptr<VideoDecoder> VideoDecoder::OpenMemory(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                       std::string& error) {
    SetUpLibrary();
    if (!bytes) {
        error = "memory: no data";
        return nullptr;
    }
    std::unique_ptr<VideoDecoder> d(new VideoDecoder());
    d->memory_ = std::make_unique<MemoryInput>();
    d->memory_->bytes = std::move(bytes);
    constexpr int kBuffer = 32 * 1024;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
    if (buffer)
        d->memoryIo_ = avio_alloc_context(buffer, kBuffer, 0, d->memory_.get(), &MemoryInput::Read, nullptr,
                                          &MemoryInput::Seek);
    if (!d->memoryIo_) av_free(buffer);
    AVFormatContext* format = d->memoryIo_ ? avformat_alloc_context() : nullptr;
    if (!format) {
        error = "memory: " + ErrorText(AVERROR(ENOMEM));
        return nullptr;
    }
    format->pb = d->memoryIo_;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // No protocol may be opened from memory at all ("none" names none).
    return OpenWith(std::move(d), format, "memory", "none", false, error);
}

// Takes over the format context, which goes into the decoder only once it is open:
// avformat_open_input frees it on failure, and the destructor would otherwise free it a second
// time.
std::unique_ptr<VideoDecoder> VideoDecoder::OpenWith(std::unique_ptr<VideoDecoder> d, AVFormatContext* format,
                                                     const std::string& url, const char* protocols, bool network,
                                                     std::string& error) {
    d->url_ = url.starts_with("file:") ? url.substr(5) : url;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", protocols, 0);
    av_dict_set(&options, "format_whitelist", kMp4Demuxers, 0);
    av_dict_set(&options, "probesize", kProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
    // The MP4 demuxer could otherwise follow data references to other files.
    av_dict_set(&options, "enable_drefs", "0", 0);
    av_dict_set(&options, "use_absolute_path", "0", 0);
    if (network) {
        av_dict_set(&options, "tls_verify", "1", 0);
        av_dict_set(&options, "rw_timeout", kNetworkTimeoutMicroseconds, 0);
        av_dict_set(&options, "reconnect", "0", 0);
    }
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    int rc = avformat_open_input(&format, url.c_str(), mp4, &options);  // frees the context on failure
    av_dict_free(&options);
    if (rc < 0) {
        error = d->url_ + ": " + ErrorText(rc);
        return nullptr;
    }
    d->format_ = format;
    if (!d->Setup(error)) return nullptr;
    return d;
}

// Trouble with the pictures fails the opening, while trouble with the sound only leaves audio_
// null. On failure the caller drops the decoder, whose destructor frees what was made so far.
bool VideoDecoder::Setup(std::string& error) {
    auto fail = [&](const std::string& why) {
        error = url_ + ": " + why;
        return false;
    };
    int rc = avformat_find_stream_info(format_, nullptr);
    if (rc < 0) return fail(ErrorText(rc));
    videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream_ < 0) return fail("no video stream");
    AVStream* vs = format_->streams[videoStream_];
    if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0 || vs->codecpar->width > kMaxSide ||
        vs->codecpar->height > kMaxSide)
        return fail("unsupported frame size " + std::to_string(vs->codecpar->width) + "x" +
                    std::to_string(vs->codecpar->height));
    const AVCodec* codec = avcodec_find_decoder(vs->codecpar->codec_id);
    if (!codec) return fail(ErrorText(AVERROR_DECODER_NOT_FOUND));
    video_ = avcodec_alloc_context3(codec);
    if (!video_) return fail(ErrorText(AVERROR(ENOMEM)));
    if ((rc = avcodec_parameters_to_context(video_, vs->codecpar)) < 0) return fail(ErrorText(rc));
    video_->thread_count = kDecodeThreads;
    // The check above reads the container's figures; this limit holds for the size the coded
    // pictures themselves declare, up to 4096 × 4096 = 16,777,216 pixels.
    video_->max_pixels = static_cast<int64_t>(kMaxSide) * kMaxSide;
    if ((rc = avcodec_open2(video_, codec, nullptr)) < 0) return fail(ErrorText(rc));
    width_ = vs->codecpar->width;
    height_ = vs->codecpar->height;
    // The average rate is preferred, and r_frame_rate stands in when it is unknown. A rate of 25/1
    // gives 0.04 s a frame; with neither known the default of 1/30 s stays.
    AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) frameDuration_ = av_q2d(av_inv_q(rate));
    startTime_ = format_->start_time == AV_NOPTS_VALUE ? 0 : format_->start_time;

    // The sound is optional: a video whose sound cannot be decoded plays silent.
    audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
    if (audioStream_ >= 0) {
        AVStream* as = format_->streams[audioStream_];
        const AVCodec* audioCodec = avcodec_find_decoder(as->codecpar->codec_id);
        audio_ = audioCodec ? avcodec_alloc_context3(audioCodec) : nullptr;
        if (!audio_ || avcodec_parameters_to_context(audio_, as->codecpar) < 0 ||
            avcodec_open2(audio_, audioCodec, nullptr) < 0 || audio_->sample_rate <= 0) {
            avcodec_free_context(&audio_);
            audioStream_ = -1;
        }
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != videoStream_ && static_cast<int>(i) != audioStream_)
            format_->streams[i]->discard = AVDISCARD_ALL;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return fail(ErrorText(AVERROR(ENOMEM)));
    return true;
}

// Turns a timestamp in the stream's own units into seconds from the video's start. startTime_ is
// in microseconds and is first brought to the stream's time base: with a start of 500,000 and a
// base of 1/90000 it becomes 45,000, so timestamp 135,000 is (135,000 - 45,000) / 90,000 = 1 s.
double VideoDecoder::Seconds(int64_t timestamp, int stream) const {
    AVRational tb = format_->streams[stream]->time_base;
    int64_t start = av_rescale_q(startTime_, AV_TIME_BASE_Q, tb);
    return static_cast<double>(timestamp - start) * av_q2d(tb);
}

// Reads one packet and sends it to its side: pictures' packets to the queue, sound straight
// through its decoder. False means the input has ended, and stays so until SeekToStart; a read
// error is kept in error_ but does not set failed_, so pictures already queued still come out.
bool VideoDecoder::ReadPacket() {
    if (inputEnded_ || failed_) return false;
    int rc = av_read_frame(format_, packet_);
    if (rc < 0) {
        if (rc != AVERROR_EOF) {
            // A file cut in its data plays what is there; the rest counts as its end.
            error_ = url_ + ": " + ErrorText(rc);
        }
        inputEnded_ = true;
        if (audio_ && !audioFlushed_) {
            audioFlushed_ = true;
            DecodeAudio(nullptr);
        }
        return false;
    }
    if (packet_->stream_index == videoStream_) {
        AVPacket* queued = av_packet_alloc();
        if (queued) {
            av_packet_move_ref(queued, packet_);
            videoPacketBytes_ += static_cast<size_t>(std::max(queued->size, 0));
            videoPackets_.push_back(queued);
        }
    } else if (packet_->stream_index == audioStream_ && audio_) {
        DecodeAudio(packet_);
    }
    av_packet_unref(packet_);
    return true;
}

// Decodes one packet, or drains the decoder when it is null, and resamples the frames into
// audioOut_. frame_ is shared with NextFrame, which holds nothing in it when it calls ReadPacket.
void VideoDecoder::DecodeAudio(AVPacket* packet) {
    if (avcodec_send_packet(audio_, packet) < 0) return;  // a damaged packet is skipped
    while (avcodec_receive_frame(audio_, frame_) >= 0) {
        // The resampler is made from the first decoded frame, whose format, rate and layout are
        // known by then. If that fails the frame is dropped and the next one tries again.
        if (!swr_) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            AVChannelLayout in{};
            if (frame_->ch_layout.nb_channels > 0)
                av_channel_layout_copy(&in, &frame_->ch_layout);
            else
                av_channel_layout_default(&in, std::max(1, audio_->ch_layout.nb_channels));
            int rc = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_FLT, kSampleRate, &in,
                                         static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&in);
            if (rc < 0 || swr_init(swr_) < 0) {
                swr_free(&swr_);
                av_frame_unref(frame_);
                continue;
            }
        }
        AudioChunk chunk;
        int64_t ts = frame_->best_effort_timestamp;
        // Where the resampler's output starts: the frame's time less what the filter still holds.
        double held = static_cast<double>(swr_get_delay(swr_, kSampleRate)) / kSampleRate;
        chunk.time = (ts == AV_NOPTS_VALUE ? 0.0 : Seconds(ts, audioStream_)) - held;
        // An upper bound in samples per channel, hence twice as many floats. 1024 samples at 44.1
        // kHz come out as about 1115, so the vector is then cut to 2230 floats.
        int capacity = swr_get_out_samples(swr_, frame_->nb_samples);
        if (capacity > 0) {
            chunk.samples.resize(static_cast<size_t>(capacity) * 2);
            auto* out = reinterpret_cast<uint8_t*>(chunk.samples.data());
            int n = swr_convert(swr_, &out, capacity, const_cast<const uint8_t**>(frame_->extended_data),
                                frame_->nb_samples);
            if (n > 0) {
                chunk.samples.resize(static_cast<size_t>(n) * 2);
                audioOut_.push_back(std::move(chunk));
            }
        }
        av_frame_unref(frame_);
    }
    if (!packet && swr_) {
        // The end: what the resampler still holds.
        AudioChunk rest;
        int capacity = static_cast<int>(swr_get_delay(swr_, kSampleRate)) + 32;
        rest.samples.resize(static_cast<size_t>(capacity) * 2);
        auto* out = reinterpret_cast<uint8_t*>(rest.samples.data());
        int n = swr_convert(swr_, &out, capacity, nullptr, 0);
        if (n > 0) {
            rest.follows = true;
            rest.samples.resize(static_cast<size_t>(n) * 2);
            audioOut_.push_back(std::move(rest));
        }
    }
}

// The bound is checked before the read, so the last packet may go over it. NextFrame reads without
// this check, as it uses up the queue first.
bool VideoDecoder::PumpAudio() {
    if (!audio_ || videoPacketBytes_ > kMaxQueuedPacketBytes) return false;
    return ReadPacket();
}

std::vector<VideoDecoder::AudioChunk> VideoDecoder::TakeAudio() {
    std::vector<AudioChunk> out;
    out.swap(audioOut_);
    return out;
}

// Asks the decoder for a picture first and gives it more input only when it reports EAGAIN, so it
// has room for the packet. Once the queue is empty and the input has ended, a null packet makes it
// give out the pictures it held back, and then comes End.
VideoDecoder::Result VideoDecoder::NextFrame(Frame& frame) {
    if (failed_) return Result::Failed;
    for (;;) {
        int rc = avcodec_receive_frame(video_, frame_);
        if (rc >= 0) {
            bool ok = ConvertFrame(frame_, frame);
            av_frame_unref(frame_);
            if (ok) return Result::Frame;
            continue;  // a picture of another size than the stream's is dropped
        }
        if (rc == AVERROR_EOF) return Result::End;
        if (rc != AVERROR(EAGAIN)) {
            failed_ = true;
            error_ = url_ + ": " + ErrorText(rc);
            return Result::Failed;
        }
        if (!videoPackets_.empty()) {
            AVPacket* p = videoPackets_.front();
            videoPackets_.pop_front();
            videoPacketBytes_ -= static_cast<size_t>(std::max(p->size, 0));
            rc = avcodec_send_packet(video_, p);
            av_packet_free(&p);
            // A damaged packet is skipped: the decoder conceals what it can and goes on.
            (void)rc;
            continue;
        }
        if (inputEnded_) {
            // Already flushed and still asking for input: nothing more can come, and going on
            // would loop for ever.
            if (videoFlushed_) return Result::End;
            videoFlushed_ = true;
            avcodec_send_packet(video_, nullptr);
            continue;
        }
        // The answer can be ignored: when nothing could be read inputEnded_ is set, and the next
        // turn starts the flush.
        ReadPacket();
    }
}

// Scales and converts one decoded picture to width_ × height_ RGBA and sets its times. A picture
// whose size differs but is within kMaxSide is scaled to fit, so every Frame of a decoder has the
// same byte count.
bool VideoDecoder::ConvertFrame(AVFrame* source, Frame& frame) {
    if (source->width <= 0 || source->height <= 0 || source->width > kMaxSide || source->height > kMaxSide)
        return false;
    sws_ = sws_getCachedContext(sws_, source->width, source->height, static_cast<AVPixelFormat>(source->format),
                                width_, height_, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    // BT.709 pictures get their own matrix, others the default one. The output is full range (the
    // 1), and the last three values are no brightness change, then contrast and saturation of 1.0
    // in 16.16 fixed point.
    const int* coefficients = sws_getCoefficients(source->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
    const int fullRange = source->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(sws_, coefficients, fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);
    const size_t stride = static_cast<size_t>(width_) * 4;
    frame.rgba.resize(stride * static_cast<size_t>(height_));
    // The scaler's vector code writes whole aligned blocks, past the end of a row whose size is not a
    // multiple of them: it converts into rows padded for that, copied out bottom row first.
    const size_t padded = (stride + 63) & ~size_t{63};
    if (!scratch_ || scratchSize_ < padded * static_cast<size_t>(height_)) {
        av_free(scratch_);
        scratchSize_ = padded * static_cast<size_t>(height_);
        scratch_ = static_cast<uint8_t*>(av_malloc(scratchSize_));
        if (!scratch_) {
            scratchSize_ = 0;
            return false;
        }
    }
    uint8_t* rows[4] = {scratch_, nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(padded), 0, 0, 0};
    if (sws_scale(sws_, source->data, source->linesize, 0, source->height, rows, strides) <= 0) return false;
    // Row 0 of the scaler's output is the top, so at a height of 720 it goes to row 719. The
    // padding is left behind.
    for (int y = 0; y < height_; ++y)
        std::memcpy(frame.rgba.data() + stride * static_cast<size_t>(height_ - 1 - y), scratch_ + padded * static_cast<size_t>(y),
                    stride);
    int64_t ts = source->best_effort_timestamp;
    frame.time = ts == AV_NOPTS_VALUE ? lastFrameTime_ + frameDuration_ : Seconds(ts, videoStream_);
    // Keeps times strictly rising when a timestamp repeats or goes back: after a picture at 2 s
    // with 0.04 s a frame, the next is set to 2.00004 s.
    if (frame.time <= lastFrameTime_) frame.time = lastFrameTime_ + frameDuration_ / 1000.0;
    lastFrameTime_ = frame.time;
    frame.duration = source->pkt_duration > 0
                         ? static_cast<double>(source->pkt_duration) * av_q2d(format_->streams[videoStream_]->time_base)
                         : frameDuration_;
    return true;
}

bool VideoDecoder::SeekToStart() {
    if (failed_) return false;
    int rc = av_seek_frame(format_, -1, startTime_, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) rc = avformat_seek_file(format_, -1, INT64_MIN, startTime_, startTime_, 0);
    if (rc < 0) {
        error_ = url_ + ": " + ErrorText(rc);
        return false;
    }
    for (AVPacket* p : videoPackets_) av_packet_free(&p);
    videoPackets_.clear();
    videoPacketBytes_ = 0;
    audioOut_.clear();
    // Flushing also brings the decoders out of the drained state they reach at the end; without it
    // they would take no packets on the next pass.
    avcodec_flush_buffers(video_);
    if (audio_) avcodec_flush_buffers(audio_);
    // The filter still holds samples from the old place; DecodeAudio makes a new one from the next
    // frame.
    swr_free(&swr_);
    inputEnded_ = videoFlushed_ = audioFlushed_ = false;
    // Left at the old value, it would push the first picture's time of 0 past the last picture
    // given out before the seek.
    lastFrameTime_ = -1;
    error_.clear();
    return true;
}

}  // namespace platform
