#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace platform {

// Demuxes and decodes one video with FFmpeg: pictures as RGBA8, bottom row first (as textures keep them),
// sound as 48 kHz stereo floats. Not thread-safe: the video player runs it on its worker.
//
// Opening is fenced, because the file comes from outside: only the MP4/QuickTime demuxer (never a playlist,
// a concat script or anything probed), only the "file" protocol for a path and "http,https,tcp,tls" for a
// web address (TLS peers verified), no external data references, bounded probing and at most kMaxSide
// pixels a side. So a downloaded ".mp4" cannot make FFmpeg read other files or addresses.
class VideoDecoder {
public:
    static constexpr int kMaxSide = 4096;
    static constexpr int kDecodeThreads = 4;
    static constexpr int kSampleRate = 48000;

    struct Frame {
        double time = 0;      // seconds from the start of the video
        double duration = 0;  // seconds
        std::vector<uint8_t> rgba;  // width × height × 4, bottom row first
    };
    struct AudioChunk {
        double time = 0;  // seconds from the start of the video, of the first sample
        bool follows = false;  // no time of its own: straight after the chunk before
        std::vector<float> samples;  // interleaved stereo
    };
    enum class Result { Frame, End, Failed };

    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // A local path or an http/https address. None, with `error` saying why ("<url>: <FFmpeg's text>" or
    // "<url>: no video stream"), when it cannot be opened. `abort`, when given, stops blocking reads once set.
    static std::unique_ptr<VideoDecoder> Open(const std::string& url, std::string& error,
                                              const std::atomic<bool>* abort = nullptr);
    // Bytes in memory, read through a custom I/O context (no protocol at all).
    static std::unique_ptr<VideoDecoder> OpenMemory(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                    std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAudio() const { return audio_ != nullptr; }
    // The nominal time of one frame.
    double frameDuration() const { return frameDuration_; }

    // The next picture, in presentation order; packets are read as needed, and sound met on the way is
    // decoded for TakeAudio. End once every picture is out. Failed after a read error (`error` says it).
    Result NextFrame(Frame& frame);
    // Reads one packet for the sound: pictures' packets are queued for NextFrame. False when nothing more
    // can be read now (the end, an error, or too many pictures' packets queued).
    bool PumpAudio();
    // The sound decoded so far, handed over.
    std::vector<AudioChunk> TakeAudio();
    // Whether all the sound has been decoded (the input has ended).
    bool audioEnded() const { return inputEnded_; }
    // Back to the first picture and the first sample; false when the input cannot seek.
    bool SeekToStart();

    const std::string& error() const { return error_; }

private:
    VideoDecoder() = default;
    static std::unique_ptr<VideoDecoder> OpenWith(std::unique_ptr<VideoDecoder> decoder, AVFormatContext* format,
                                                  const std::string& url, const char* protocols, bool network,
                                                  std::string& error);
    bool Setup(std::string& error);
    bool ReadPacket();
    void DecodeAudio(AVPacket* packet);
    bool ConvertFrame(AVFrame* source, Frame& frame);
    double Seconds(int64_t timestamp, int stream) const;

    std::string url_;
    std::string error_;
    AVFormatContext* format_ = nullptr;
    AVIOContext* memoryIo_ = nullptr;
    struct MemoryInput;
    std::unique_ptr<MemoryInput> memory_;
    int videoStream_ = -1;
    int audioStream_ = -1;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    SwsContext* sws_ = nullptr;
    uint8_t* scratch_ = nullptr;  // the scaler's output, rows padded to 64 bytes
    size_t scratchSize_ = 0;
    SwrContext* swr_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::deque<AVPacket*> videoPackets_;
    size_t videoPacketBytes_ = 0;
    std::vector<AudioChunk> audioOut_;
    int width_ = 0;
    int height_ = 0;
    double frameDuration_ = 1.0 / 30.0;
    int64_t startTime_ = 0;  // AV_TIME_BASE units
    double lastFrameTime_ = -1;
    bool inputEnded_ = false;
    bool videoFlushed_ = false;
    bool audioFlushed_ = false;
    bool failed_ = false;
};

}  // namespace platform
