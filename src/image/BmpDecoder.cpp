/*
 * Decodes a BMP held in memory into an RGBA32 texture. Decode reads the headers, settles channel
 * masks and palette, seeks to the pixel data and picks one Reader method by depth and compression;
 * ToTexture then puts the rows in order and packs the bytes. All steps share one ByteReader
 * position, so their order follows the file's layout. A failure gives no image, but a bad palette
 * index gives a partial image with lastError set, so callers of Decode must look at both.
 */
#include "image/BmpDecoder.h"

#include <algorithm>
#include <bit>

#include "platform/services/Log.h"
#include "util/Error.h"

namespace player {

namespace {

// These three store pixels uncompressed and differ only in where the channel masks come from, so
// they share the same readers.
bool IsPlain(int32_t compression) {
    return compression == int32_t(BmpCompression::BI_RGB) || compression == int32_t(BmpCompression::BI_BITFIELDS) ||
           compression == int32_t(BmpCompression::BI_ALPHABITFIELDS);
}

// One colour channel of a packed pixel: its mask's position and width. Values are scaled from the mask's
// width to 0-255, so a 5-bit channel of 31 gives 255.
struct Channel {
    uint32_t mask = 0;
    int shift = 31;
    uint32_t max = 0;  // largest value of the field

    // The mask 0x03E0 gives shift 5, field 0x1F, width 5 and max 31. A zero mask keeps max at 0,
    // which is why Extract returns early for it instead of dividing.
    explicit Channel(uint32_t m) : mask(m) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        uint32_t field = mask >> shift;
        int width = 32 - std::countl_zero(field);
        // Shifting a 32-bit one by 32 places is undefined, so a full-width mask has its own case.
        max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    }
    uint8_t Extract(uint32_t pixel) const {
        if (mask == 0) return 0;
        // 64 bits wide, because the product with 255 below overflows 32 bits for channels wider
        // than 24 bits.
        uint64_t v = (pixel & mask) >> shift;
        if (max == 255) return static_cast<uint8_t>(v);
        // Adding half of max rounds to the nearest value: 16 in a 5-bit channel gives (4080 + 15)
        // / 31 = 132, where plain division would give 131.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// Stored rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
// = 3 words, so 12 bytes of which 9 carry pixels.
uint64_t RowSize(uint64_t width, uint64_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

const char* kEndOfFile = "Unexpected end of file.";
const char* kBadIndex = "Indexed bitmap has indices greater than it's color palette";

std::string EndOfFile(size_t have, uint64_t expected) {
    return "Unexpected end of file. (Have " + std::to_string(have) + " bytes, expected " + std::to_string(expected) +
           " bytes)";
}

// Decoding context of one file.
class Reader {
public:
    // Holds references, so image, input and error must outlive it. The size is taken once from the
    // header, and count_ sizes the pixel buffers, so it is built only after Decode has checked the
    // dimensions.
    Reader(BmpImage& image, ByteReader& in, std::optional<std::string>& error)
        : image_(image), in_(in), error_(error), width_(image.infoHeader.absWidth()),
          height_(image.infoHeader.absHeight()), count_(size_t(width_) * size_t(height_)) {}

    // Each returns false when the data ended before the pixels did (the image is then dropped); a bad palette
    // index sets the error and keeps what was read.
    bool Direct32() {
        // Rows of 32-bit pixels have no padding, so the image is read as one run of pixels.
        if (in_.remaining() < uint64_t(count_) * 4) {
            error_ = kEndOfFile;
            return false;
        }
        Channel r(image_.redMask), g(image_.greenMask), b(image_.blueMask), a(image_.alphaMask);
        Allocate();
        for (size_t i = 0; i < count_; ++i) {
            uint32_t v = 0;
            in_.U32LE(v);
            // Without an alpha mask Extract would give 0, which is transparent, so such pixels are
            // set opaque here.
            image_.pixels[i] = {r.Extract(v), g.Extract(v), b.Extract(v), a.mask ? a.Extract(v) : uint8_t(255)};
        }
        written_ = count_;
        return true;
    }

    bool Direct24() {
        uint64_t row = RowSize(uint64_t(width_), 24);
        if (!HasRows(row)) return false;
        Channel r(image_.redMask), g(image_.greenMask), b(image_.blueMask);
        Allocate();
        for (int y = 0; y < height_; ++y) {
            // Takes the padding along with the pixels, which leaves the position at the start of
            // the next row.
            auto bytes = in_.Bytes(static_cast<size_t>(row));
            for (int x = 0; x < width_; ++x) {
                const uint8_t* p = bytes.data() + size_t(x) * 3;
                // The first byte lands in the lowest bits, so the masks apply as they do to a
                // little-endian integer.
                uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
                image_.pixels[size_t(y) * size_t(width_) + size_t(x)] = {r.Extract(v), g.Extract(v), b.Extract(v), 255};
            }
        }
        written_ = count_;
        return true;
    }

    bool Direct16() {
        uint64_t row = RowSize(uint64_t(width_), 16);
        if (!HasRows(row)) return false;
        Channel r(image_.redMask), g(image_.greenMask), b(image_.blueMask), a(image_.alphaMask);
        Allocate();
        for (int y = 0; y < height_; ++y) {
            auto bytes = in_.Bytes(static_cast<size_t>(row));
            for (int x = 0; x < width_; ++x) {
                uint32_t v = bytes[size_t(x) * 2] | (bytes[size_t(x) * 2 + 1] << 8);
                image_.pixels[size_t(y) * size_t(width_) + size_t(x)] = {r.Extract(v), g.Extract(v), b.Extract(v),
                                                                         a.mask ? a.Extract(v) : uint8_t(255)};
            }
        }
        written_ = count_;
        return true;
    }

    bool Palette() {
        const int bpp = image_.infoHeader.bitsPerPixel;
        uint64_t row = RowSize(uint64_t(width_), uint64_t(bpp));
        if (!HasRows(row)) return false;
        const auto& palette = *image_.palette;
        Allocate();
        BmpBitReader bits(in_);
        // Bytes that hold pixels, without padding: 5 pixels of 4 bits use 3 bytes of a 4-byte row,
        // and the remaining byte is skipped after the row.
        const uint64_t used = (uint64_t(width_) * uint64_t(bpp) + 7) / 8;
        for (int y = 0; y < height_; ++y) {
            size_t rowStart = in_.position();
            for (int x = 0; x < width_; ++x) {
                uint32_t index = bits.ReadBits(bpp);
                if (index >= palette.size()) {
                    error_ = kBadIndex;
                    return true;
                }
                // Counting as it goes tells OpaqueWhenAllAlphaZero how many pixels are real when a
                // bad index stops the loop early.
                image_.pixels[written_++] = palette[index];
            }
            // Each row begins on a fresh byte, so bits left over from the last byte must not run
            // into the next row.
            bits.Flush();
            in_.Seek(rowStart + static_cast<size_t>(used));
            in_.Skip(row - used);
        }
        return true;
    }

    bool Rle(bool fourBit) {
        Allocate();
        // Runs can jump over pixels, so a plain count cannot say which were written; each one is
        // marked instead.
        marks_.assign(count_, 0);
        const auto& palette = *image_.palette;
        uint64_t x = 0, y = 0;
        bool ended = false;
        auto put = [&](uint32_t index) {
            if (index >= palette.size()) {
                error_ = kBadIndex;
                return false;
            }
            // x is not wrapped at the row's end: in an image 4 wide, x = 5 on row 0 lands on pixel
            // 1 of row 1.
            uint64_t pos = y * uint64_t(width_) + x;
            if (pos < count_) {  // runs past the last row are dropped
                image_.pixels[pos] = palette[index];
                marks_[pos] = 1;
            }
            ++x;
            return true;
        };
        // The data is a chain of byte pairs. A nonzero count repeats the value; a zero count makes
        // the value an instruction: 0 ends the row, 1 ends the bitmap, 2 moves the position, and 3
        // or more announces that many literal indices.
        while (in_.remaining() >= 2) {
            uint8_t count = 0, value = 0;
            in_.U8(count);
            in_.U8(value);
            if (count > 0) {
                for (int i = 0; i < count; ++i) {
                    // Two indices alternate, high half first: count 3 with value 0x3A writes 3,
                    // 10, 3.
                    uint32_t index = fourBit ? ((i & 1) ? value & 0x0F : value >> 4) : value;
                    if (!put(index)) return true;
                }
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                ended = true;
                break;
            } else if (value == 2) {
                uint8_t dx, dy;
                if (!in_.U8(dx) || !in_.U8(dy)) return EndOfData();
                // Pixels passed over keep the colour given by Allocate and stay unmarked.
                x += dx;
                y += dy;
            } else if (!fourBit) {
                auto run = in_.Bytes(value);
                if (run.size() != value) return EndOfData();
                for (uint8_t index : run)
                    if (!put(index)) return true;
                // Literal runs are padded to an even number of bytes: 3 indices are followed by
                // one filler byte.
                if ((value & 1) && !in_.Skip(1)) return EndOfData();
            } else {
                // Two indices share a byte, rounded up: 5 indices take 3 bytes, and as 3 is odd a
                // filler byte follows.
                size_t bytes = (value + 1) / 2;
                auto run = in_.Bytes(bytes);
                if (run.size() != bytes) return EndOfData();
                for (int i = 0; i < value; ++i) {
                    uint8_t b = run[size_t(i / 2)];
                    if (!put((i & 1) ? b & 0x0F : b >> 4)) return true;
                }
                if ((bytes & 1) && !in_.Skip(1)) return EndOfData();
            }
            // Moving past the last row also counts as a proper end, so a file without the end mark
            // is accepted, and what follows is ignored.
            if (y >= uint64_t(height_)) {
                ended = true;
                break;
            }
        }
        // Data that stops before the end-of-bitmap mark and before the last pixel was cut short.
        if (!ended && y * uint64_t(width_) + x < count_) return EndOfData();
        return true;
    }

    // Files that write 0 in every alpha byte mean "no alpha": an image whose alphas all come out 0 is made
    // opaque, leaving the pixels it never wrote transparent.
    void OpaqueWhenAllAlphaZero() {
        // The other readers fill pixels in sequence from the first, so a count is enough for them;
        // only Rle fills marks_.
        auto wrote = [&](size_t i) { return marks_.empty() ? i < written_ : marks_[i] != 0; };
        bool any = false;
        for (size_t i = 0; i < image_.pixels.size(); ++i) {
            if (!wrote(i)) continue;
            // One written pixel with a nonzero alpha shows that the channel is in use, and nothing
            // is changed.
            if (image_.pixels[i].a != 0) return;
            any = true;
        }
        if (!any) return;
        for (size_t i = 0; i < image_.pixels.size(); ++i)
            if (wrote(i)) image_.pixels[i].a = 255;
    }

private:
    // The uncompressed readers call this after their length check, so short data fails before the
    // memory is taken. Rle cannot know its length beforehand.
    void Allocate() { image_.pixels.assign(count_, BmpColor{}); }

    bool HasRows(uint64_t row) {
        // Counts whole rows, the last one's padding included. Once this passes, the row readers
        // index their bytes without further checks.
        uint64_t need = row * uint64_t(height_);
        if (in_.remaining() < need) {
            // The expected figure is counted from the start of the data, to compare with the full
            // size beside it.
            error_ = EndOfFile(in_.size(), in_.position() + need);
            return false;
        }
        return true;
    }

    bool EndOfData() {
        error_ = kEndOfFile;
        return false;
    }

    BmpImage& image_;
    ByteReader& in_;
    std::optional<std::string>& error_;
    int width_, height_;
    size_t count_;
    size_t written_ = 0;
    std::vector<uint8_t> marks_;
};

}  // namespace

std::string BmpCompressionName(int32_t compression) {
    switch (static_cast<BmpCompression>(compression)) {
        case BmpCompression::BI_RGB: return "BI_RGB";
        case BmpCompression::BI_RLE8: return "BI_RLE8";
        case BmpCompression::BI_RLE4: return "BI_RLE4";
        case BmpCompression::BI_BITFIELDS: return "BI_BITFIELDS";
        case BmpCompression::BI_JPEG: return "BI_JPEG";
        case BmpCompression::BI_PNG: return "BI_PNG";
        case BmpCompression::BI_ALPHABITFIELDS: return "BI_ALPHABITFIELDS";
        case BmpCompression::BI_CMYK: return "BI_CMYK";
        case BmpCompression::BI_CMYKRLE8: return "BI_CMYKRLE8";
        case BmpCompression::BI_CMYKRLE4: return "BI_CMYKRLE4";
    }
    // A number without an enumerator is shown as digits, so error messages can name whatever the
    // file holds.
    return std::to_string(compression);
}

// Takes bits from the top of each byte down and keeps the unused ones for the next call: the byte
// 0x3A read 4 bits at a time gives 3, then 10.
uint32_t BmpBitReader::ReadBits(int n) {
    if (n < 1 || n > 32) throw Error("Bit count must be between 1 and 32: " + std::to_string(n));
    uint32_t result = 0;
    for (int i = 0; i < n; ++i) {
        if (bitsLeft_ == 0) {
            // Cleared first, so a failed read does not hand out the previous byte's bits again.
            current_ = 0;
            in_.U8(current_);
            bitsLeft_ = 8;
        }
        --bitsLeft_;
        result = (result << 1) | ((current_ >> bitsLeft_) & 1u);
    }
    return result;
}

std::optional<BmpImage> BmpDecoder::Fail(std::string message) {
    lastError = std::move(message);
    return std::nullopt;
}

std::optional<BmpImage> BmpDecoder::Decode(ByteView data) {
    // Clears the message of an earlier call, so one decoder can be used for several files.
    lastError.reset();
    BmpImage image;
    ByteReader in(data);
    auto& fh = image.fileHeader;
    auto& ih = image.infoHeader;

    if (!in.U16LE(fh.magic) || fh.magic != magic) return Fail("Not a BMP file");
    if (!in.U32LE(fh.fileSize) || !in.U32LE(fh.reserved) || !in.U32LE(fh.pixelOffset)) return Fail(kEndOfFile);
    if (!in.U32LE(ih.headerSize)) return Fail(kEndOfFile);
    // The size field and the fields read below make up exactly 40 bytes, so a smaller header
    // cannot hold them.
    if (ih.headerSize < 40) return Fail("Unsupported header format");
    uint32_t compression;
    if (!in.I32LE(ih.width) || !in.I32LE(ih.height) || !in.U16LE(ih.planes) || !in.U16LE(ih.bitsPerPixel) ||
        !in.U32LE(compression) || !in.U32LE(ih.imageSize) || !in.I32LE(ih.xPixelsPerMeter) ||
        !in.I32LE(ih.yPixelsPerMeter) || !in.U32LE(ih.colorsUsed) || !in.U32LE(ih.colorsImportant))
        return Fail(kEndOfFile);
    ih.compression = static_cast<int32_t>(compression);
    // Lets through the uncompressed, run-length and mask forms. Whether the form suits the bit
    // depth is decided only when a reader is chosen.
    if (!(compression <= 3 || compression == 6)) return Fail("Unsupported image format: " + BmpCompressionName(ih.compression));

    // Newer info headers carry the channel masks themselves (red, green, blue from 52 bytes on, alpha from 56).
    uint32_t headerMasks[4] = {0, 0, 0, 0};
    const int masksInHeader = ih.headerSize >= 56 ? 4 : ih.headerSize >= 52 ? 3 : 0;
    for (int i = 0; i < masksInHeader; ++i)
        if (!in.U32LE(headerMasks[i])) return Fail(kEndOfFile);

    // INT32_MIN has no positive counterpart in 32 bits, so it is refused before the absolute sizes
    // are taken.
    if (ih.width == INT32_MIN || ih.height == INT32_MIN || ih.width == 0 || ih.height == 0)
        return Fail("Unsupported image size");
    const int width = ih.absWidth(), height = ih.absHeight();
    // Checked before any pixel buffer is allocated, since the dimensions come straight from the
    // file.
    if (!WithinTextureLimits("BMP", width, height, uint64_t(width) * uint64_t(height) * 4))
        return Fail("Unsupported image size");

    // 14 is the length of the file header read above. Seeking from there skips header fields that
    // were not read, so a 124-byte header continues at 138, where separate masks or the palette
    // begin.
    if (!in.Seek(14 + size_t(ih.headerSize))) return Fail(kEndOfFile);
    const int bpp = ih.bitsPerPixel;
    // Five bits per channel, the layout of 16-bit pixels without masks of their own. Palette
    // depths get these values too, but their readers take colours from the palette.
    if (bpp <= 23) {
        image.redMask = 0x7C00;
        image.greenMask = 0x03E0;
        image.blueMask = 0x001F;
    }
    const bool bitFields = compression == uint32_t(BmpCompression::BI_BITFIELDS) ||
                           compression == uint32_t(BmpCompression::BI_ALPHABITFIELDS);
    if (bitFields) {
        // Masks inside the header win; a shorter header has them right behind it, and reading them
        // moves the position on to the palette.
        if (masksInHeader >= 3) {
            image.redMask = headerMasks[0];
            image.greenMask = headerMasks[1];
            image.blueMask = headerMasks[2];
        } else if (!in.U32LE(image.redMask) || !in.U32LE(image.greenMask) || !in.U32LE(image.blueMask)) {
            return Fail(kEndOfFile);
        }
    }
    // Alpha gets the bits no colour claims: for 16-bit pixels with the default masks, 0xFFFF
    // without 0x7FFF leaves 0x8000. This must follow the choice of colour masks.
    if (deriveAlphaMask) {
        uint32_t low = bpp >= 32 ? 0xFFFFFFFFu : bpp == 0 ? 0u : (1u << bpp) - 1;
        image.alphaMask = low & ~(image.redMask | image.greenMask | image.blueMask);
    }
    if (compression == uint32_t(BmpCompression::BI_ALPHABITFIELDS)) {
        // An alpha mask stated by this form replaces the derived one even when it is zero, whereas
        // a zero in a plain BI_BITFIELDS header leaves the derived mask standing.
        if (masksInHeader == 4) image.alphaMask = headerMasks[3];
        else if (!in.U32LE(image.alphaMask)) return Fail(kEndOfFile);
    } else if (bitFields && masksInHeader == 4 && headerMasks[3] != 0) {
        image.alphaMask = headerMasks[3];
    }

    const bool alphaFromPalette = paletteAlpha || deriveAlphaMask;
    if (ih.colorsUsed != 0 || bpp <= 8) {
        // A zero count means the full palette of the depth, 16 entries for 4 bits and 256 for 8.
        // The 64-bit arithmetic keeps a huge stored count from wrapping, and the length test comes
        // before the allocation.
        uint64_t entries = ih.colorsUsed != 0 ? ih.colorsUsed : (uint64_t{1} << std::min(bpp, 8));
        if (in.remaining() < entries * 4) return Fail(kEndOfFile);
        std::vector<BmpColor> palette(static_cast<size_t>(entries));
        for (auto& c : palette) {
            auto e = in.Bytes(4);
            // Entries are stored as blue, green, red and a fourth byte, which serves as alpha only
            // on request.
            c = {e[2], e[1], e[0], alphaFromPalette ? e[3] : uint8_t(255)};
        }
        image.palette = std::move(palette);
    }
    // The file states where its pixels start, so a gap after the palette is allowed.
    if (!in.Seek(fh.pixelOffset)) return Fail(kEndOfFile);

    Reader reader(image, in, lastError);
    const bool plain = IsPlain(ih.compression);
    const bool hasPalette = image.palette.has_value() && !image.palette->empty();
    bool ok;
    // Whether alphas came from the file and may therefore all be zero; 24-bit pixels are opaque
    // already.
    bool alphaFromData;
    if (bpp == 32 && plain) {
        ok = reader.Direct32();
        alphaFromData = image.alphaMask != 0;
    } else if (bpp == 24 && plain) {
        ok = reader.Direct24();
        alphaFromData = false;
    } else if (bpp == 16 && plain) {
        ok = reader.Direct16();
        alphaFromData = image.alphaMask != 0;
    } else if (ih.compression == int32_t(BmpCompression::BI_RLE8) && bpp == 8 && hasPalette) {
        ok = reader.Rle(false);
        alphaFromData = alphaFromPalette;
    } else if (ih.compression == int32_t(BmpCompression::BI_RLE4) && bpp == 4 && hasPalette) {
        ok = reader.Rle(true);
        alphaFromData = alphaFromPalette;
    } else if (plain && bpp >= 1 && bpp <= 8 && hasPalette) {
        ok = reader.Palette();
        alphaFromData = alphaFromPalette;
    } else {
        return Fail("Unsupported file format: " + BmpCompressionName(ih.compression) + " BPP: " + std::to_string(bpp));
    }
    // The reader has already put its message in lastError.
    if (!ok) return std::nullopt;
    if (alphaFromData) reader.OpaqueWhenAllAlphaZero();
    return image;
}

DecodedTexture BmpImage::ToTexture() {
    const size_t width = size_t(infoHeader.absWidth()), height = size_t(infoHeader.absHeight());
    // A negative height marks rows stored top first, while the texture is built bottom first. Of 5
    // rows, 0 and 1 trade places with 4 and 3, and row 2 stays. The sign is then turned, so a
    // second call does not flip the image back.
    if (infoHeader.height < 0) {
        for (size_t y = 0; y < height / 2; ++y)
            std::swap_ranges(pixels.begin() + ptrdiff_t(y * width), pixels.begin() + ptrdiff_t((y + 1) * width),
                             pixels.begin() + ptrdiff_t((height - 1 - y) * width));
        infoHeader.height = -infoHeader.height;
    }
    DecodedTexture texture;
    texture.format = platform::TextureFormat::RGBA32;
    texture.width = int(width);
    texture.height = int(height);
    texture.data.resize(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        texture.data[i * 4] = pixels[i].r;
        texture.data[i * 4 + 1] = pixels[i].g;
        texture.data[i * 4 + 2] = pixels[i].b;
        texture.data[i * 4 + 3] = pixels[i].a;
    }
    return texture;
}

// Looks only at the length and the two letters; a match can still fail in Decode.
bool BmpDecoder::IsBmp(ByteView data) { return data.size() >= 16 && data[0] == 'B' && data[1] == 'M'; }

std::optional<DecodedTexture> BmpDecoder::LoadBmp(ByteView data) {
    BmpDecoder decoder;
    decoder.deriveAlphaMask = true;
    auto image = decoder.Decode(data);
    // Stricter than Decode: a partial image with an error is refused as well.
    if (!image || decoder.lastError) {
        if (decoder.lastError) platform::Log::Warning("BMP image not loaded: " + *decoder.lastError);
        return std::nullopt;
    }
    return image->ToTexture();
}

}  // namespace player
