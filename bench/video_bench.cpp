// One frame of a 1920 x 1080 H.264 clip through the engine's video player (demux and decode on its worker,
// conversion to RGBA, upload to the texture on the main thread, headless so every frame waits for its
// picture) against a plain libavcodec loop that only demuxes and decodes the same file with the same
// decoder threads, in the same run; bench/report gives the ratio. The clip is made by ffmpeg.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 30;

const fs::path& Clip() {
    static const fs::path clip = [] {
        fs::path dir = fs::temp_directory_path() / ("video_bench_" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::path file = dir / "clip1080.mp4";
        std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=1920x1080:rate=30:duration=2 "
                              "-pix_fmt yuv420p -c:v libx264 -preset veryfast -an '" + file.string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("video_bench_" + std::to_string(getpid()))); });
        return file;
    }();
    return clip;
}

// The peer: libavcodec's own loop over the same file, demux and decode only, with the player's decoder
// threads, starting over at the end. One iteration is one picture.
void BM_LibavcodecFrame1080p(benchmark::State& state) {
    const std::string path = Clip().string();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) std::abort();
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    context->thread_count = platform::VideoDecoder::kDecodeThreads;
    if (avcodec_open2(context, codec, nullptr) < 0) std::abort();
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (auto _ : state) {
        for (;;) {
            if (avcodec_receive_frame(context, frame) >= 0) {
                benchmark::DoNotOptimize(frame->data[0]);
                av_frame_unref(frame);
                break;
            }
            if (av_read_frame(format, packet) < 0) {
                // The end: the pictures still held, then from the start again.
                avcodec_send_packet(context, nullptr);
                if (avcodec_receive_frame(context, frame) >= 0) {
                    av_frame_unref(frame);
                    break;
                }
                avcodec_flush_buffers(context);
                av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(context, packet);
            av_packet_unref(packet);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
}
BENCHMARK(BM_LibavcodecFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours: one headless frame of the player, which waits for its picture (decoded on its worker, converted,
// uploaded here). One iteration is one frame of the clip.
void BM_PlayerFrame1080p(benchmark::State& state) {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    auto* player = platform::Object::Create("video")->AddComponent<platform::VideoPlayer>();
    player->SetPlayOnAwake(false);
    player->SetAudioOutputMode(platform::VideoAudioOutputMode::None);
    player->SetLooping(true);
    player->SetUrl(Clip().string());
    player->Prepare();
    platform::FrameLoop::Step(1.0f / kRate);  // headless: prepared in this frame
    if (!player->isPrepared()) std::abort();
    player->Play();
    for (auto _ : state) platform::FrameLoop::Step(1.0f / kRate);
    platform::World::Reset();
}
BENCHMARK(BM_PlayerFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
