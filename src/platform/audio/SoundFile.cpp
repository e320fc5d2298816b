/*
 * Decodes audio to interleaved floats by running libsndfile over a ByteStream instead of a file
 * path. Open gives libsndfile a table of callbacks and a Cursor; its later reads and seeks come
 * back through those callbacks, which keep their place in Cursor::offset and fetch bytes with
 * ReadAt. Read and Seek count in frames, and Read bounds the samples before returning them.
 */
#include "platform/audio/SoundFile.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {

namespace {

using Cursor = SoundFile::Cursor;

// Linear amplitude: 20 * log10(16) is about 24.1 dB.
constexpr float kSampleLimit = 16.0f;

sf_count_t GetLength(void* user) {
    auto* c = static_cast<Cursor*>(user);
    int64_t n = c->stream->Length();
    return n < 0 ? 0 : n;
}

sf_count_t DoSeek(sf_count_t offset, int whence, void* user) {
    auto* c = static_cast<Cursor*>(user);
    int64_t length = c->stream->Length();
    if (length < 0) return -1;
    // Any other whence counts from the end: with length 1000, SEEK_END and offset -44 the target
    // is 956.
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? c->offset : length;
    int64_t target = base + offset;
    if (target < 0) return -1;
    c->offset = target;  // past the end is allowed, as for a file; reads there give nothing
    return target;
}

sf_count_t DoRead(void* buffer, sf_count_t count, void* user) {
    auto* c = static_cast<Cursor*>(user);
    int64_t n = c->stream->ReadAt(c->offset, buffer, count);
    // A failed read looks like the end of the data to libsndfile, and the offset stays where it
    // was.
    if (n <= 0) return 0;
    c->offset += n;
    return n;
}

sf_count_t DoWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t DoTell(void* user) { return static_cast<Cursor*>(user)->offset; }

std::optional<AudioFormat> FormatOf(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX: return AudioFormat::Wav;
        case SF_FORMAT_AIFF: return AudioFormat::Aiff;
        case SF_FORMAT_OGG: return AudioFormat::OggVorbis;
        case SF_FORMAT_MPEG: return AudioFormat::Mp3;
        default: return std::nullopt;
    }
}

std::string MajorName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_TYPEMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name) return info.name;
    return "an unknown format";
}

}  // namespace

std::unique_ptr<SoundFile> SoundFile::Open(std::shared_ptr<ByteStream> stream, std::string& error) {
    std::unique_ptr<SoundFile> f(new SoundFile());
    f->cursor_.stream = std::move(stream);
    if (!f->cursor_.stream || !f->cursor_.stream->isOpen()) {
        error = "the source is closed";
        return nullptr;
    }
    SF_VIRTUAL_IO io{GetLength, DoSeek, DoRead, DoWrite, DoTell};
    SF_INFO info{};
    // libsndfile copies the callback table but keeps the pointer to cursor_, so the cursor must
    // not move while the file is open; it sits inside the heap-allocated, non-copyable SoundFile.
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &f->cursor_);
    if (!file) {
        // There is no handle to ask after a failed open; null asks for the library's last open
        // error.
        error = sf_strerror(nullptr);
        return nullptr;
    }
    f->file_ = file;
    f->channels_ = info.channels;
    f->frequency_ = info.samplerate;
    if (info.frames >= 0 && info.frames != std::numeric_limits<sf_count_t>::max()) f->frames_ = info.frames;
    // An unlisted container does not fail Open: format() is then empty, while formatName() still
    // says what was found.
    f->format_ = FormatOf(info.format);
    f->formatName_ = MajorName(info.format);
    return f;
}

SoundFile::~SoundFile() {
    // Closed in the destructor's body, while cursor_ still exists for the callbacks.
    if (file_) sf_close(static_cast<SNDFILE*>(file_));
}

int64_t SoundFile::Read(float* out, int64_t count) {
    if (!file_ || count <= 0) return 0;
    // Counts frames, so `out` must have room for count * channels_ floats.
    sf_count_t n = sf_readf_float(static_cast<SNDFILE*>(file_), out, count);
    if (n <= 0) return 0;
    // Float files carry any value: a NaN would poison the whole mix and never end, and huge values would
    // overflow it. Damaged samples become silence; the rest stay within 24 dB above full scale.
    for (sf_count_t i = 0, total = n * channels_; i < total; ++i) {
        float v = out[i];
        if (!std::isfinite(v))
            out[i] = 0.0f;
        else if (v > kSampleLimit)
            out[i] = kSampleLimit;
        else if (v < -kSampleLimit)
            out[i] = -kSampleLimit;
    }
    return n;
}

bool SoundFile::Seek(int64_t frame) {
    if (!file_) return false;
    return sf_seek(static_cast<SNDFILE*>(file_), frame, SEEK_SET) >= 0;
}

std::string SoundFile::Error() const {
    if (!file_) return {};
    auto* file = static_cast<SNDFILE*>(file_);
    return sf_error(file) != SF_ERR_NO_ERROR ? sf_strerror(file) : std::string();
}

}  // namespace platform
