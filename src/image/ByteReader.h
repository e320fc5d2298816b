#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace player {

// Bounds-checked reads of fixed-size numbers from outside data. A read past the end yields false and leaves
// the output untouched; the position never moves past the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data, size_t position = 0) : data_(data), pos_(position) {}

    size_t position() const { return pos_; }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
    bool Seek(size_t position) {
        if (position > data_.size()) return false;
        pos_ = position;
        return true;
    }
    bool Skip(uint64_t count) {
        if (count > remaining()) return false;
        pos_ += static_cast<size_t>(count);
        return true;
    }
    bool U8(uint8_t& out) { return Read(out, 1, false); }
    bool U16LE(uint16_t& out) { return Read(out, 2, false); }
    bool U32LE(uint32_t& out) { return Read(out, 4, false); }
    bool U16BE(uint16_t& out) { return Read(out, 2, true); }
    bool U32BE(uint32_t& out) { return Read(out, 4, true); }
    bool I32LE(int32_t& out) {
        uint32_t v;
        if (!U32LE(v)) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    // The next `count` bytes, or an empty span (and no move) when fewer remain.
    std::span<const uint8_t> Bytes(size_t count) {
        if (count > remaining()) return {};
        auto s = data_.subspan(pos_, count);
        pos_ += count;
        return s;
    }

    // Plain lookups at an absolute offset, for formats read by offset.
    static bool U16LEAt(std::span<const uint8_t> d, size_t at, uint16_t& out) { return ByteReader(d, at).U16LE(out); }
    static bool U32LEAt(std::span<const uint8_t> d, size_t at, uint32_t& out) { return ByteReader(d, at).U32LE(out); }
    static bool U16BEAt(std::span<const uint8_t> d, size_t at, uint16_t& out) { return ByteReader(d, at).U16BE(out); }
    static bool U32BEAt(std::span<const uint8_t> d, size_t at, uint32_t& out) { return ByteReader(d, at).U32BE(out); }

private:
    template <typename T>
    bool Read(T& out, size_t n, bool bigEndian) {
        if (n > remaining()) return false;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            uint64_t b = data_[pos_ + i];
            v |= bigEndian ? b << (8 * (n - 1 - i)) : b << (8 * i);
        }
        out = static_cast<T>(v);
        pos_ += n;
        return true;
    }

    std::span<const uint8_t> data_;
    size_t pos_;
};

}  // namespace player
