#include "platform/graphics/ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/services/Log.h"

namespace platform {

namespace {

bool WithinLimits(uint64_t width, uint64_t height) {
    return width >= 1 && height >= 1 && width <= uint64_t(ImageDecoder::kMaxSide) &&
           height <= uint64_t(ImageDecoder::kMaxSide) && width * height * 4 <= ImageDecoder::kMaxBytes;
}

uint32_t BigEndian(std::span<const uint8_t> d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | d[at + size_t(i)];
    return v;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the setjmp of
// the step that is running. Every step keeps only plain data in its frame, so the jump skips no destructor.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool truncated;
    bool tooManyScans;
    bool tooMuchMemory;
};

void JpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    // Past the memory cap libjpeg asks for a backing store, which this build has none of.
    const int code = info->err->msg_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) error->tooMuchMemory = true;
    std::longjmp(error->jump, 1);
}

// A progressive file may repeat scans without end, each one a pass over the whole picture (a few hundred
// bytes can cost seconds): libjpeg-turbo's advice is a progress monitor that stops past a number of scans.
// It runs before each step of input, so the scan after the last allowed one is refused as soon as it starts.
void JpegProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= ImageDecoder::kMaxJpegScans) return;
    auto* error = reinterpret_cast<JpegError*>(info->err);
    error->tooManyScans = true;
    std::longjmp(error->jump, 1);
}
// libjpeg only warns when the data ends early and fills the rest of the picture with grey; a cut download
// must not pass for a picture.
void JpegWarning(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->truncated = true;
}
void JpegNoOutput(j_common_ptr) {}

// The decoding work of a JPEG, read from its markers: its scans and the samples they cover (each scan
// passes over the blocks of its components), and the samples of one pass over every component.
struct JpegWork {
    int scans = 0;
    uint64_t covered = 0;
    uint64_t pass = 0;
    uint32_t width = 0, height = 0;
};

JpegWork MeasureJpeg(std::span<const uint8_t> d) {
    JpegWork work;
    struct Component {
        int id;
        uint64_t samples;
    };
    std::vector<Component> components;
    size_t pos = 2;
    auto byteAt = [&](size_t at) -> int { return at < d.size() ? d[at] : -1; };
    while (pos + 1 < d.size()) {
        if (d[pos] != 0xFF) return work;  // not at a marker: what follows is libjpeg's to judge
        while (byteAt(pos + 1) == 0xFF) ++pos;  // fill bytes
        const int marker = byteAt(pos + 1);
        if (marker < 0 || marker == 0xD9) return work;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (pos + 4 > d.size()) return work;
        const size_t length = BigEndian(d, pos + 2, 2);
        const size_t body = pos + 4, end = pos + 2 + length;
        if (length < 2 || end > d.size()) return work;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && components.empty() && length >= 8) {
            work.height = BigEndian(d, body + 1, 2);
            work.width = BigEndian(d, body + 3, 2);
            const size_t count = d[body + 5];
            int hMax = 1, vMax = 1;
            for (size_t i = 0; i < count && body + 6 + 3 * i + 2 < end; ++i) {
                const uint8_t factors = d[body + 6 + 3 * i + 1];
                hMax = std::max(hMax, factors >> 4);
                vMax = std::max(vMax, factors & 15);
            }
            for (size_t i = 0; i < count && body + 6 + 3 * i + 2 < end; ++i) {
                const uint8_t factors = d[body + 6 + 3 * i + 1];
                const int h = std::max(1, factors >> 4), v = std::max(1, factors & 15);
                // Whole blocks of 8 × 8 samples of the component's share of the picture.
                const uint64_t across = (uint64_t(work.width) * h + 8 * hMax - 1) / (8 * hMax);
                const uint64_t down = (uint64_t(work.height) * v + 8 * vMax - 1) / (8 * vMax);
                components.push_back({d[body + 6 + 3 * i], across * down * 64});
                work.pass += across * down * 64;
            }
        }
        pos = end;
        if (marker != 0xDA) continue;
        ++work.scans;
        const size_t count = byteAt(body) < 0 ? 0 : d[body];
        for (size_t i = 0; i < count && body + 1 + 2 * i < end; ++i)
            for (const Component& c : components)
                if (c.id == d[body + 1 + 2 * i]) work.covered += c.samples;
        // The scan's coded data runs to the next marker that is neither a stuffed 0xFF nor a restart.
        while (pos + 1 < d.size() &&
               !(d[pos] == 0xFF && d[pos + 1] != 0x00 && !(d[pos + 1] >= 0xD0 && d[pos + 1] <= 0xD7)))
            ++pos;
    }
    return work;
}

// Why the file's scans may not be decoded; empty when they may.
std::string ScanRefusal(std::span<const uint8_t> data) {
    const JpegWork work = MeasureJpeg(data);
    if (work.scans > ImageDecoder::kMaxJpegScans)
        return "Refused a JPEG of more than " + std::to_string(ImageDecoder::kMaxJpegScans) + " scans";
    const uint64_t allowed = std::max(ImageDecoder::kJpegScanBudget, work.pass * ImageDecoder::kMaxJpegPasses);
    if (work.covered > allowed)
        return "Refused a JPEG of " + std::to_string(work.width) + " x " + std::to_string(work.height) + " in " +
               std::to_string(work.scans) + " scans: more decoding work than allowed";
    return {};
}

struct JpegSession {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_progress_mgr progress;
    bool created;
};

bool JpegReadHeader(JpegSession& s, const uint8_t* data, size_t size) {
    s.info.err = jpeg_std_error(&s.error.manager);
    s.error.manager.error_exit = JpegErrorExit;
    s.error.manager.emit_message = JpegWarning;
    s.error.truncated = false;
    s.error.manager.output_message = JpegNoOutput;
    if (setjmp(s.error.jump)) return false;
    jpeg_create_decompress(&s.info);
    s.created = true;
    s.info.mem->max_memory_to_use = long(ImageDecoder::kMaxJpegWorkingBytes);
    s.progress.progress_monitor = JpegProgress;
    s.info.progress = &s.progress;
    jpeg_mem_src(&s.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK) return false;
    // CMYK files (as Adobe writes them, inverted) are converted by hand; everything else straight to RGBA.
    if (s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK)
        s.info.out_color_space = JCS_CMYK;
    else
        s.info.out_color_space = JCS_EXT_RGBA;
    jpeg_calc_output_dimensions(&s.info);
    return true;
}

// For a progressive file this reads every scan, so a refused one stops it before the picture is allocated.
bool JpegStart(JpegSession& s) {
    if (setjmp(s.error.jump)) return false;
    jpeg_start_decompress(&s.info);
    return true;
}

bool JpegReadPixels(JpegSession& s, uint8_t* pixels, int width, int height) {
    if (setjmp(s.error.jump)) return false;
    if (int(s.info.output_width) != width || int(s.info.output_height) != height || s.info.output_components != 4)
        return false;
    const size_t rowBytes = size_t(width) * 4;
    while (s.info.output_scanline < s.info.output_height) {
        // Rows arrive top first; the picture is kept bottom row first.
        JSAMPROW row = pixels + size_t(height - 1 - int(s.info.output_scanline)) * rowBytes;
        if (jpeg_read_scanlines(&s.info, &row, 1) != 1) return false;
        if (s.info.out_color_space == JCS_CMYK) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = row + size_t(x) * 4;
                unsigned k = p[3];
                p[0] = uint8_t(p[0] * k / 255);
                p[1] = uint8_t(p[1] * k / 255);
                p[2] = uint8_t(p[2] * k / 255);
                p[3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&s.info);
    return !s.error.truncated;
}

}  // namespace

bool ImageDecoder::IsPng(std::span<const uint8_t> d) {
    return d.size() >= 4 && d[0] == 0x89 && d[1] == 0x50 && d[2] == 0x4E && d[3] == 0x47;
}

bool ImageDecoder::IsJpeg(std::span<const uint8_t> d) {
    return d.size() >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

std::optional<Image> ImageDecoder::Decode(std::span<const uint8_t> data) {
    if (IsPng(data)) return DecodePng(data);
    if (IsJpeg(data)) return DecodeJpeg(data);
    return std::nullopt;
}

std::optional<Image> ImageDecoder::DecodePng(std::span<const uint8_t> data) {
    if (!IsPng(data)) return std::nullopt;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
        png_image_free(&png);
        return std::nullopt;
    }
    if (!WithinLimits(png.width, png.height)) {
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    // A negative stride stores the first (top) row last: bottom row first.
    const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(png));
    bool ok = png_image_finish_read(&png, nullptr, image.pixels.data(), stride, nullptr) != 0;
    png_image_free(&png);
    if (!ok) return std::nullopt;
    return image;
}

std::optional<Image> ImageDecoder::DecodeJpeg(std::span<const uint8_t> data) {
    if (!IsJpeg(data)) return std::nullopt;
    // A file whose scans would cost too much is refused before anything is decoded.
    if (std::string refusal = ScanRefusal(data); !refusal.empty()) {
        Log::Warning(refusal);
        return std::nullopt;
    }
    JpegSession session;
    std::memset(&session, 0, sizeof session);
    std::optional<Image> result;
    if (JpegReadHeader(session, data.data(), data.size()) &&
        WithinLimits(session.info.output_width, session.info.output_height) && JpegStart(session)) {
        Image image;
        image.width = int(session.info.output_width);
        image.height = int(session.info.output_height);
        image.pixels.assign(size_t(image.width) * size_t(image.height) * 4, 0);
        if (JpegReadPixels(session, image.pixels.data(), image.width, image.height)) result = std::move(image);
    }
    if (session.created) jpeg_destroy_decompress(&session.info);
    // Hostile files are worth a word in the log; a merely damaged one is not.
    if (session.error.tooManyScans)
        Log::Warning("Refused a JPEG of more than " + std::to_string(kMaxJpegScans) + " scans");
    else if (session.error.tooMuchMemory)
        Log::Warning("Refused a JPEG that needs more than " + std::to_string(kMaxJpegWorkingBytes >> 20) +
                     " MiB of working memory");
    return result;
}

bool ImageDecoder::GetResolution(std::span<const uint8_t> data, int& width, int& height) {
    width = height = 0;
    if (data.size() <= 23) return false;
    if (IsJpeg(data)) {
        size_t first = BigEndian(data, 4, 2);
        if (first == 0) return false;
        size_t pos = first + 4;
        while (pos + 8 < data.size()) {
            size_t len = BigEndian(data, pos + 2, 2);
            if (len == 0) return false;
            if ((data[pos + 1] & 0xFC) == 0xC0) {
                height = int(BigEndian(data, pos + 5, 2));
                width = int(BigEndian(data, pos + 7, 2));
                return true;
            }
            pos += len + 2;
        }
        return false;
    }
    if (IsPng(data) && BigEndian(data, 12, 4) == 0x49484452) {
        width = int(BigEndian(data, 16, 4));
        height = int(BigEndian(data, 20, 4));
        return true;
    }
    return false;
}

}  // namespace platform
