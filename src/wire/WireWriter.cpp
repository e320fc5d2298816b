/*
 * Encodes and decodes single MessagePack values at an offset the caller keeps. Writers pick the
 * header form, hand their bytes to Put, which checks the size limit and grows the buffer, and
 * return the count to add to the offset. Readers look at the first byte, check that the whole
 * header or number is present, then decode it big-endian and report the bytes consumed in
 * readSize, which means something only when the call returns normally. Errors leave as exceptions.
 * The one piece of shared state is a per-thread nesting count, changed only by WireDepthGuard;
 * SkipValue walks nested values without it.
 */
#include "wire/WireWriter.h"

#include <cstring>
#include <limits>

#include "util/Numbers.h"
#include "util/Utf8.h"

namespace player {

// ---- Errors ---------------------------------------------------------------------------------------------

WireFormatError::WireFormatError(uint8_t code)
    : Error("code is invalid. code:" + std::to_string(code) +
            " format:" + std::string(WireWriter::FormatName(code))) {}

WireFormatError::WireFormatError() : Error("code is invalid.") {}

WireOverflowError::WireOverflowError() : Error("Arithmetic operation resulted in an overflow.") {}

WireEndOfInputError::WireEndOfInputError(int64_t offset)
    : Error("MessagePack input ends inside a value (offset " + std::to_string(offset) + ")") {}

WireDepthError::WireDepthError()
    : Error("MessagePack value nests deeper than " + std::to_string(WireWriter::kMaxDepth) + " levels") {}

namespace {

// Guards alive on one thread add up here, whichever code created them; other threads have their
// own count.
thread_local int wireDepth = 0;

// ---- Bounds-checked access to the input ----

// Fails unless n bytes are there at the offset.
void Need(WireBytes bytes, int64_t offset, uint64_t n) {
    // The offset is tested first because the subtraction is unsigned and would wrap for an offset
    // past the end. Comparing n with the bytes left, not offset + n with the size, keeps a huge n
    // from overflowing: with 10 bytes, offset 8 and n 3, 3 > 2 fails.
    if (offset < 0 || static_cast<uint64_t>(offset) > bytes.size() ||
        n > bytes.size() - static_cast<uint64_t>(offset))
        throw WireEndOfInputError(offset < 0 ? offset : static_cast<int64_t>(bytes.size()));
}

uint8_t Byte(WireBytes bytes, int64_t offset) {
    Need(bytes, offset, 1);
    return bytes[static_cast<size_t>(offset)];
}

// Big-endian numbers; the caller has checked the bounds.
uint16_t Be16(const uint8_t* p) {
    // 01 2C gives 256 | 44 = 300.
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Be32(const uint8_t* p) {
    // Widened before the shift, since a top byte of 80 or more shifted by 24 does not fit a signed
    // int.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint64_t Be64(const uint8_t* p) {
    return (static_cast<uint64_t>(Be32(p)) << 32) | Be32(p + 4);
}

// The bytes of a fixed-size value after its first byte, bounds-checked.
const uint8_t* Body(WireBytes bytes, int32_t offset, uint64_t size) {
    // The size counts the code byte too: 5 leaves four readable bytes behind the returned pointer.
    Need(bytes, offset, size);
    return bytes.data() + offset + 1;
}

float FloatFromBits(uint32_t bits) {
    float f;
    // Copying the bits is the defined way to reinterpret them; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
double DoubleFromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

int32_t CountToInt32(uint32_t count) {
    // A larger count would turn negative in the cast, so it is refused.
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) throw WireOverflowError();
    return static_cast<int32_t>(count);
}

// A read size computed in 64 bits, as an int32.
int32_t SizeToInt32(uint64_t size) {
    // The header can tip a length over the limit: 2147483643 bytes of text plus a 5-byte header
    // make 2147483648, one too many.
    if (size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) throw WireOverflowError();
    return static_cast<int32_t>(size);
}

// ---- Output ----

void CheckRoom(int32_t offset, uint64_t n) {
    // Must precede the cast below, which would turn a negative offset into a huge one.
    if (offset < 0) throw Error("MessagePack write at a negative offset");
    if (static_cast<uint64_t>(offset) + n > static_cast<uint64_t>(WireWriter::kMaxBufferSize))
        throw Error("MessagePack output would exceed " + std::to_string(WireWriter::kMaxBufferSize) +
                    " bytes");
}

// Copies n bytes to the offset, growing the buffer as needed (geometrically, as vectors grow). Long runs
// appended at the end are not first filled with zeros.
int32_t Put(WireBuffer& buffer, int32_t offset, const uint8_t* bytes, size_t n) {
    // Runs before anything changes, so a refused write leaves the buffer as it was, and an
    // accepted n fits the int32 returned. The source must not lie inside the buffer, because
    // growing may move its storage.
    CheckRoom(offset, n);
    auto at = static_cast<size_t>(offset);
    if (at == buffer.size() && n > 64) {
        buffer.insert(buffer.end(), bytes, bytes + n);
        return static_cast<int32_t>(n);
    }
    // Only ever grows: overwriting in the middle keeps the bytes behind it. An offset past the end
    // leaves a zero-filled gap; size 10, offset 12 and n 3 give size 15 with bytes 10 and 11 zero.
    if (buffer.size() < at + n) buffer.resize(at + n);
    std::memcpy(buffer.data() + at, bytes, n);
    return static_cast<int32_t>(n);
}

int32_t PutByte(WireBuffer& buffer, int32_t offset, uint8_t byte) {
    return Put(buffer, offset, &byte, 1);
}

void PutBe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// A code byte and a big-endian number of 0, 1, 2 or 4 bytes.
int32_t PutCoded(WireBuffer& buffer, int32_t offset, uint8_t code, uint32_t value, int width) {
    // Only the low bytes of the value that fit the width are sent; the caller picks a width that
    // loses nothing. Width 0 sends the code alone.
    uint8_t b[5] = {code};
    if (width == 1) b[1] = static_cast<uint8_t>(value);
    if (width == 2) PutBe16(b + 1, static_cast<uint16_t>(value));
    if (width == 4) PutBe32(b + 1, value);
    return Put(buffer, offset, b, static_cast<size_t>(1 + width));
}

// A header of one code byte for small counts, else a marker and an 8- (texts only), 16- or 32-bit count.
int32_t WriteSizedHeader(WireBuffer& buffer, int32_t offset, uint64_t count, uint8_t fixBase, uint64_t fixMax,
                         uint8_t code8, uint8_t code16, uint8_t code32) {
    // The count fills the low bits that fixBase leaves zero: base 80 with 5 entries gives 85.
    if (count <= fixMax) return PutByte(buffer, offset, static_cast<uint8_t>(fixBase | count));
    // A code8 of 0 says the family has no 8-bit form, so a map of 20 entries goes straight to DE
    // 00 14.
    if (code8 != 0 && count <= 0xFF) return PutCoded(buffer, offset, code8, static_cast<uint32_t>(count), 1);
    if (count <= 0xFFFF) return PutCoded(buffer, offset, code16, static_cast<uint32_t>(count), 2);
    // Has to come before the cast, which would drop the high bits and announce a wrong length.
    if (count > 0xFFFFFFFFu) throw Error("MessagePack length beyond 4294967295");
    return PutCoded(buffer, offset, code32, static_cast<uint32_t>(count), 4);
}

}  // namespace

WireDepthGuard::WireDepthGuard() {
    // Tested before counting, because a constructor that throws gets no destructor call; the count
    // thus stays balanced. With kMaxDepth guards alive, the next one fails.
    if (wireDepth >= WireWriter::kMaxDepth) throw WireDepthError();
    ++wireDepth;
}

WireDepthGuard::~WireDepthGuard() {
    // Also runs while an exception unwinds, so a failed read or write does not use up depth for
    // later ones. A guard must end on the thread that made it.
    --wireDepth;
}

// ---- Writing --------------------------------------------------------------------------------------------

int32_t WireWriter::WriteNil(WireBuffer& buffer, int32_t offset) {
    return PutByte(buffer, offset, 0xC0);
}

int32_t WireWriter::WriteBoolean(WireBuffer& buffer, int32_t offset, bool value) {
    return PutByte(buffer, offset, value ? 0xC3 : 0xC2);
}

int32_t WireWriter::WriteInt32(WireBuffer& buffer, int32_t offset, int32_t value) {
    // The two's complement bits, of which PutCoded keeps the low bytes: -100 is FFFFFF9C and goes
    // out as D0 9C.
    auto bits = static_cast<uint32_t>(value);
    if (value >= 0) {
        if (value <= 0x7F) return PutByte(buffer, offset, static_cast<uint8_t>(value));
        if (value <= 0xFF) return PutCoded(buffer, offset, 0xCC, bits, 1);
        if (value <= 0xFFFF) return PutCoded(buffer, offset, 0xCD, bits, 2);
        return PutCoded(buffer, offset, 0xCE, bits, 4);
    }
    // The low byte is already the whole encoding: -1 becomes FF and -32 becomes E0.
    if (value >= -32) return PutByte(buffer, offset, static_cast<uint8_t>(value));
    if (value >= -128) return PutCoded(buffer, offset, 0xD0, bits, 1);
    if (value >= -32768) return PutCoded(buffer, offset, 0xD1, bits, 2);
    return PutCoded(buffer, offset, 0xD2, bits, 4);
}

int32_t WireWriter::WriteSingle(WireBuffer& buffer, int32_t offset, float value) {
    // Takes the five-byte form for whole numbers too: 1.0 is CA 3F 80 00 00.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return PutCoded(buffer, offset, 0xCA, bits, 4);
}

int32_t WireWriter::WriteFixMapHeader(WireBuffer& buffer, int32_t offset, int32_t count) {
    // A count of 16 would spill into the type bits: 80 | 16 is 90, the header of an empty array.
    if (count < 0 || count > 15)
        throw Error("a one-byte map header holds 0 to 15 entries, not " + std::to_string(count));
    return PutByte(buffer, offset, static_cast<uint8_t>(0x80 | count));
}

int32_t WireWriter::WriteFixArrayHeader(WireBuffer& buffer, int32_t offset, int32_t count) {
    // Here 90 | 16 is 90 again, so sixteen elements would be announced as none.
    if (count < 0 || count > 15)
        throw Error("a one-byte array header holds 0 to 15 elements, not " + std::to_string(count));
    return PutByte(buffer, offset, static_cast<uint8_t>(0x90 | count));
}

int32_t WireWriter::WriteMapHeader(WireBuffer& buffer, int32_t offset, size_t count) {
    return WriteSizedHeader(buffer, offset, count, 0x80, 15, 0, 0xDE, 0xDF);
}

int32_t WireWriter::WriteArrayHeader(WireBuffer& buffer, int32_t offset, size_t count) {
    return WriteSizedHeader(buffer, offset, count, 0x90, 15, 0, 0xDC, 0xDD);
}

int32_t WireWriter::WriteRawBytes(WireBuffer& buffer, int32_t offset, std::span<const uint8_t> bytes) {
    // An empty span may have a null data pointer, which memcpy must not be given. This path
    // neither checks the offset nor grows the buffer.
    if (bytes.empty()) return 0;
    return Put(buffer, offset, bytes.data(), bytes.size());
}

int32_t WireWriter::WriteString(WireBuffer& buffer, int32_t offset, std::string_view text) {
    // The length counts UTF-8 bytes, not characters. Five bytes get the header A5; forty get D9 28
    // and take 42 in all.
    int32_t header = WriteSizedHeader(buffer, offset, text.size(), 0xA0, 31, 0xD9, 0xDA, 0xDB);
    if (text.empty()) return header;
    Put(buffer, offset + header, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return header + static_cast<int32_t>(text.size());
}

std::vector<uint8_t> WireWriter::EncodeKeyBytes(std::string_view key) {
    WireBuffer out;
    WriteString(out, 0, key);
    return out;
}

// ---- Reading --------------------------------------------------------------------------------------------

bool WireWriter::IsNil(WireBytes bytes, int32_t offset) {
    // Consumes nothing, so the caller steps over the nil itself. An offset at the end of the input
    // throws; it does not answer false.
    return Byte(bytes, offset) == 0xC0;
}

int32_t WireWriter::ReadMapHeader(WireBytes bytes, int32_t offset, int32_t& readSize) {
    uint8_t code = Byte(bytes, offset);
    if (code >= 0x80 && code <= 0x8F) {
        readSize = 1;
        // The low four bits are the count: 83 opens a map of 3 entries, that is 6 values.
        return code & 0x0F;
    }
    if (code == 0x90) {  // an empty array stands for an empty map
        readSize = 1;
        return 0;
    }
    if (code == 0xDE) {
        readSize = 3;
        return Be16(Body(bytes, offset, 3));
    }
    if (code == 0xDF) {
        // The count is what the header announces; it is not compared here with the bytes that
        // follow.
        int32_t count = CountToInt32(Be32(Body(bytes, offset, 5)));
        readSize = 5;
        return count;
    }
    // Nil ends up here as well, so a caller that accepts an absent map tests IsNil first.
    throw WireFormatError(code);
}

int32_t WireWriter::ReadArrayHeader(WireBytes bytes, int32_t offset, int32_t& readSize) {
    uint8_t code = Byte(bytes, offset);
    if (code >= 0x90 && code <= 0x9F) {
        readSize = 1;
        return code & 0x0F;
    }
    if (code == 0xDC) {
        readSize = 3;
        return Be16(Body(bytes, offset, 3));
    }
    if (code == 0xDD) {
        int32_t count = CountToInt32(Be32(Body(bytes, offset, 5)));
        readSize = 5;
        return count;
    }
    // As with maps, nil is refused and has to be tested for beforehand.
    throw WireFormatError(code);
}

ByteSegment WireWriter::ReadStringSegment(WireBytes bytes, int32_t offset, int32_t& readSize) {
    uint8_t code = Byte(bytes, offset);
    // 64 bits wide, because a DB length of up to 4294967295 plus its header would wrap in 32.
    uint64_t header, length;
    if (code >= 0xA0 && code <= 0xBF) {
        header = 1;
        length = code & 0x1F;
    } else if (code == 0xD9) {
        header = 2;
        length = *Body(bytes, offset, 2);
    } else if (code == 0xDA) {
        header = 3;
        length = Be16(Body(bytes, offset, 3));
    } else if (code == 0xDB) {
        header = 5;
        length = Be32(Body(bytes, offset, 5));
    } else if (code == 0xC0) {
        // A nil key: the byte itself stands as the key, which matches no member, so its value is skipped.
        readSize = 1;
        return {offset, 1};
    } else {
        throw WireFormatError(code);
    }
    // The branches above checked the header only; this covers the text as well, before a segment
    // pointing at it is handed out.
    Need(bytes, offset, header + length);
    readSize = SizeToInt32(header + length);
    return {static_cast<int32_t>(offset + header), static_cast<int32_t>(length)};
}

std::string WireWriter::ReadString(WireBytes bytes, int32_t offset, int32_t& readSize) {
    // ReadStringSegment accepts nil and would return the byte C0 as text, so it is refused
    // beforehand.
    if (Byte(bytes, offset) == 0xC0) throw WireFormatError(0xC0);
    ByteSegment s = ReadStringSegment(bytes, offset, readSize);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()) + s.offset,
                          static_cast<size_t>(s.length));
    // Well-formed text, the usual case, is copied unchanged; only the rest goes through Sanitize.
    if (utf8::IsValid(text)) return std::string(text);
    return utf8::Sanitize(text);
}

int32_t WireWriter::ReadInt32(WireBytes bytes, int32_t offset, int32_t& readSize) {
    uint8_t code = Byte(bytes, offset);
    if (code <= 0x7F) {
        readSize = 1;
        return code;
    }
    if (code >= 0xE0) {
        readSize = 1;
        // Reading the byte as signed gives -32 to -1: E0 is -32, FF is -1.
        return static_cast<int8_t>(code);
    }
    switch (code) {
        case 0xCC:
            readSize = 2;
            return *Body(bytes, offset, 2);
        case 0xCD:
            readSize = 3;
            return Be16(Body(bytes, offset, 3));
        case 0xCE: {
            // An unsigned value above 2147483647 throws an overflow and does not come out
            // negative.
            int32_t v = CountToInt32(Be32(Body(bytes, offset, 5)));
            readSize = 5;
            return v;
        }
        case 0xD0:
            readSize = 2;
            // The signed cast extends the sign: 9C is 156 unsigned and -100 here.
            return static_cast<int8_t>(*Body(bytes, offset, 2));
        case 0xD1:
            readSize = 3;
            // Without the int16 step FF 38 would read as 65336; with it, it is -200.
            return static_cast<int16_t>(Be16(Body(bytes, offset, 3)));
        case 0xD2:
            readSize = 5;
            return static_cast<int32_t>(Be32(Body(bytes, offset, 5)));
        case 0xCA:
        case 0xCB: {
            double d = code == 0xCA ? FloatFromBits(Be32(Body(bytes, offset, 5)))
                                    : DoubleFromBits(Be64(Body(bytes, offset, 9)));
            // Truncated toward zero; NaN, infinities and values beyond int32 have no int32 to give.
            if (!FitsInt32(d)) throw WireOverflowError();
            readSize = code == 0xCA ? 5 : 9;
            // Converting a double outside the int32 range is undefined, hence the test above. 3.9
            // gives 3 and -3.9 gives -3.
            return static_cast<int32_t>(d);
        }
        default:
            // The 64-bit forms CF and D3 fail here even when their value is small.
            throw WireFormatError(code);
    }
}

bool WireWriter::ReadBoolean(WireBytes bytes, int32_t offset, int32_t& readSize) {
    uint8_t code = Byte(bytes, offset);
    // Numbers are not taken as booleans: 00 and 01 fail too. The error raised here does not name
    // the offending byte.
    if (code != 0xC2 && code != 0xC3) throw WireFormatError();
    readSize = 1;
    return code == 0xC3;
}

float WireWriter::ReadSingle(WireBytes bytes, int32_t offset, int32_t& readSize) {
    uint8_t code = Byte(bytes, offset);
    switch (code) {
        case 0xCA:
            readSize = 5;
            return FloatFromBits(Be32(Body(bytes, offset, 5)));
        case 0xCB:
            readSize = 9;
            return static_cast<float>(DoubleFromBits(Be64(Body(bytes, offset, 9))));
        // Decoded here because ReadInt32 refuses values above 2147483647 in this form and does not
        // take the two 64-bit forms below at all.
        case 0xCE:
            readSize = 5;
            return static_cast<float>(Be32(Body(bytes, offset, 5)));
        case 0xCF:
            readSize = 9;
            return static_cast<float>(Be64(Body(bytes, offset, 9)));
        case 0xD3:
            readSize = 9;
            return static_cast<float>(static_cast<int64_t>(Be64(Body(bytes, offset, 9))));
        case 0xCC:
        case 0xCD:
        case 0xD0:
        case 0xD1:
        case 0xD2:
            // ReadInt32 also sets readSize. Integers beyond 24 bits may round: 16777217 becomes
            // 16777216.
            return static_cast<float>(ReadInt32(bytes, offset, readSize));
        default:
            if (code <= 0x7F || code >= 0xE0) return static_cast<float>(ReadInt32(bytes, offset, readSize));
            throw WireFormatError(code);
    }
}

// Counts the values still owed and does not recurse: each step pays one off and a container adds
// its children. For 92 01 A1 61 pending goes 1, 2, 1, 0 and the result is 4.
int32_t WireWriter::SkipValue(WireBytes bytes, int32_t offset) {
    // Also refuses a negative offset, which makes the unsigned cast of it below valid.
    Need(bytes, offset, 1);
    const uint64_t size = bytes.size();
    uint64_t pos = static_cast<uint64_t>(offset);
    uint64_t pending = 1;  // values still to step over; each takes at least one byte
    auto fixed = [&](uint64_t n) {
        // n includes the code byte, and pos moves only after the check.
        Need(bytes, static_cast<int64_t>(pos), n);
        pos += n;
    };
    // A header of h bytes with the payload length right after the code byte (str, bin, ext).
    auto sized = [&](uint64_t h, int width) {
        // h covers the code, the length field and, for ext, the type byte behind it; that is why
        // C7 passes 3 with a one-byte length. C7 05 followed by a type byte and 5 data bytes spans
        // 8.
        Need(bytes, static_cast<int64_t>(pos), h);
        const uint8_t* p = bytes.data() + pos + 1;
        uint64_t length = width == 1 ? *p : width == 2 ? Be16(p) : Be32(p);
        fixed(h + length);
    };
    auto nested = [&](uint64_t h, int width, uint64_t perItem) {
        Need(bytes, static_cast<int64_t>(pos), h);
        const uint8_t* p = bytes.data() + pos + 1;
        uint64_t count = width == 2 ? Be16(p) : Be32(p);
        pos += h;
        // A map owes a key and a value per entry, so DE 00 14 adds 40. The product stays below
        // 2^34, far from the 64-bit limit.
        pending += count * perItem;
    };
    while (pending > 0) {
        --pending;
        uint8_t code = Byte(bytes, static_cast<int64_t>(pos));
        // Small integers, nil and the booleans are complete in their one byte.
        if (code <= 0x7F || code >= 0xE0 || code == 0xC0 || code == 0xC2 || code == 0xC3) {
            pos += 1;
        } else if (code <= 0x8F) {
            pos += 1;
            // Children are only added to the debt; later rounds of the loop step over them.
            pending += 2u * (code & 0x0F);
        } else if (code <= 0x9F) {
            pos += 1;
            pending += code & 0x0F;
        } else if (code <= 0xBF) {
            fixed(1u + (code & 0x1F));
        } else {
            switch (code) {
                case 0xC4:
                case 0xD9:
                    sized(2, 1);
                    break;
                case 0xC5:
                case 0xDA:
                    sized(3, 2);
                    break;
                case 0xC6:
                case 0xDB:
                    sized(5, 4);
                    break;
                case 0xC7:
                    sized(3, 1);
                    break;
                case 0xC8:
                    sized(4, 2);
                    break;
                case 0xC9:
                    sized(6, 4);
                    break;
                case 0xCA:
                    fixed(5);
                    break;
                case 0xCB:
                    fixed(9);
                    break;
                case 0xCC:
                    fixed(2);
                    break;
                case 0xCD:
                    fixed(3);
                    break;
                case 0xCE:
                    fixed(5);
                    break;
                case 0xCF:
                    fixed(9);
                    break;
                case 0xD0:
                    fixed(2);
                    break;
                case 0xD1:
                    fixed(3);
                    break;
                case 0xD2:
                    fixed(5);
                    break;
                case 0xD3:
                    fixed(9);
                    break;
                // The fixed ext forms hold a code, a type byte and 1, 2, 4, 8 or 16 data bytes,
                // hence 3, 4, 6, 10 and 18.
                case 0xD4:
                    fixed(3);
                    break;
                case 0xD5:
                    fixed(4);
                    break;
                case 0xD6:
                    fixed(6);
                    break;
                case 0xD7:
                    fixed(10);
                    break;
                case 0xD8:
                    fixed(18);
                    break;
                case 0xDC:
                    nested(3, 2, 1);
                    break;
                case 0xDD:
                    nested(5, 4, 1);
                    break;
                case 0xDE:
                    nested(3, 2, 2);
                    break;
                case 0xDF:
                    nested(5, 4, 2);
                    break;
                default:
                    throw WireFormatError(code);  // C1, which no value begins with
            }
        }
        // A value needs at least one byte, so owing more values than there are bytes left can
        // never work out. A DD header announcing 4294967295 elements in a short input therefore
        // fails at once, and pending stays bounded by the input size. Testing pos first keeps the
        // subtraction from wrapping.
        if (pos > size || pending > size - pos) throw WireEndOfInputError(static_cast<int64_t>(size));
    }
    // A distance from the offset, not a position, so callers can add it to the offset they passed.
    return SizeToInt32(pos - static_cast<uint64_t>(offset));
}

std::string_view WireWriter::FormatName(uint8_t code) {
    // Each test relies on the ones before it. What remains is C0 to DF, exactly the 32 names of
    // the table: CA is index 10, "float 32".
    if (code <= 0x7F) return "positive fixint";
    if (code <= 0x8F) return "fixmap";
    if (code <= 0x9F) return "fixarray";
    if (code <= 0xBF) return "fixstr";
    if (code >= 0xE0) return "negative fixint";
    static constexpr std::string_view names[] = {
        "nil",       "(never used)", "false",    "true",     "bin 8",    "bin 16",   "bin 32",   "ext 8",
        "ext 16",    "ext 32",       "float 32", "float 64", "uint 8",   "uint 16",  "uint 32",  "uint 64",
        "int 8",     "int 16",       "int 32",   "int 64",   "fixext 1", "fixext 2", "fixext 4", "fixext 8",
        "fixext 16", "str 8",        "str 16",   "str 32",   "array 16", "array 32", "map 16",   "map 32"};
    return names[code - 0xC0];
}

}  // namespace player
