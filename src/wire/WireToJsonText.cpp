#include "wire/WireToJsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "util/Base64.h"
#include "util/Utf8.h"

namespace player {

namespace {

class JsonConverter {
public:
    explicit JsonConverter(WireBytes bytes) : bytes_(bytes) {}

    void Value(std::string& out) {
        uint8_t code = Take();
        if (code <= 0x7F) return Decimal(out, static_cast<int64_t>(code));
        if (code >= 0xE0) return Decimal(out, static_cast<int64_t>(static_cast<int8_t>(code)));
        if (code <= 0x8F) return Map(out, code & 0x0F);
        if (code <= 0x9F) return Array(out, code & 0x0F);
        if (code <= 0xBF) return Text(out, code & 0x1F);
        switch (code) {
            case 0xC0:
            case 0xC1:  // never used by MessagePack; shown as null rather than failing the report
                out += "null";
                return;
            case 0xC2:
                out += "false";
                return;
            case 0xC3:
                out += "true";
                return;
            case 0xC4:
                return Bin(out, Uint(1));
            case 0xC5:
                return Bin(out, Uint(2));
            case 0xC6:
                return Bin(out, Uint(4));
            case 0xC7:
                return Ext(out, Uint(1));
            case 0xC8:
                return Ext(out, Uint(2));
            case 0xC9:
                return Ext(out, Uint(4));
            case 0xCA: {
                uint32_t bits = static_cast<uint32_t>(Uint(4));
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return Number(out, f);
            }
            case 0xCB: {
                uint64_t bits = Uint(8);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                return Number(out, d);
            }
            case 0xCC:
                return Unsigned(out, Uint(1));
            case 0xCD:
                return Unsigned(out, Uint(2));
            case 0xCE:
                return Unsigned(out, Uint(4));
            case 0xCF:
                return Unsigned(out, Uint(8));
            case 0xD0:
                return Decimal(out, static_cast<int8_t>(Uint(1)));
            case 0xD1:
                return Decimal(out, static_cast<int16_t>(Uint(2)));
            case 0xD2:
                return Decimal(out, static_cast<int32_t>(Uint(4)));
            case 0xD3:
                return Decimal(out, static_cast<int64_t>(Uint(8)));
            case 0xD4:
                return ExtData(out, 1);
            case 0xD5:
                return ExtData(out, 2);
            case 0xD6:
                return ExtData(out, 4);
            case 0xD7:
                return ExtData(out, 8);
            case 0xD8:
                return ExtData(out, 16);
            case 0xD9:
                return Text(out, Uint(1));
            case 0xDA:
                return Text(out, Uint(2));
            case 0xDB:
                return Text(out, Uint(4));
            case 0xDC:
                return Array(out, Uint(2));
            case 0xDD:
                return Array(out, Uint(4));
            case 0xDE:
                return Map(out, Uint(2));
            default:
                return Map(out, Uint(4));  // DF
        }
    }

private:
    uint8_t Peek() {
        if (pos_ >= bytes_.size()) throw WireEndOfInputError(static_cast<int64_t>(bytes_.size()));
        return bytes_[pos_];
    }
    uint8_t Take() {
        uint8_t b = Peek();
        ++pos_;
        return b;
    }
    const uint8_t* TakeBytes(uint64_t n) {
        if (n > bytes_.size() - pos_) throw WireEndOfInputError(static_cast<int64_t>(bytes_.size()));
        const uint8_t* p = bytes_.data() + pos_;
        pos_ += static_cast<size_t>(n);
        return p;
    }
    uint64_t Uint(int width) {
        const uint8_t* p = TakeBytes(static_cast<uint64_t>(width));
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | p[i];
        return v;
    }

    static void Decimal(std::string& out, int64_t v) {
        char buf[24];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    static void Unsigned(std::string& out, uint64_t v) {
        char buf[24];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    // The shortest decimal that reads back to the same value. JSON has no NaN or infinities, so those
    // are written as texts rather than breaking the document.
    template <class F>
    static void Number(std::string& out, F v) {
        if (std::isnan(v)) {
            out += "\"NaN\"";
        } else if (std::isinf(v)) {
            out += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        } else {
            char buf[64];
            out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        }
    }

    void Text(std::string& out, uint64_t length) {
        const uint8_t* p = TakeBytes(length);
        std::string_view raw(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
        if (utf8::IsValid(raw)) return Quoted(out, raw);
        Quoted(out, utf8::Sanitize(raw));  // ill-formed UTF-8 would make the document invalid
    }

    static void Quoted(std::string& out, std::string_view text) {
        static constexpr char hex[] = "0123456789abcdef";
        out += '"';
        for (char ch : text) {
            auto c = static_cast<unsigned char>(ch);
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 0x0F];
                    } else {
                        out += ch;
                    }
            }
        }
        out += '"';
    }

    void Bin(std::string& out, uint64_t length) {
        const uint8_t* p = TakeBytes(length);
        out += '"';
        out += base64::Encode(p, static_cast<size_t>(length));
        out += '"';
    }

    void Ext(std::string& out, uint64_t length) { ExtData(out, length); }

    // The type byte, then the data.
    void ExtData(std::string& out, uint64_t length) {
        auto type = static_cast<int8_t>(Take());
        const uint8_t* data = TakeBytes(length);
        if (type == -1) return Timestamp(out, data, length);
        out += '[';
        Decimal(out, type);
        out += ",\"";
        out += base64::Encode(data, static_cast<size_t>(length));
        out += "\"]";
    }

    static uint64_t Be(const uint8_t* p, int width) {
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | p[i];
        return v;
    }

    // The three timestamp forms (32-bit seconds; 30-bit nanoseconds and 34-bit seconds; 32-bit nanoseconds
    // and signed 64-bit seconds), written as UTC with seven fraction digits.
    static void Timestamp(std::string& out, const uint8_t* data, uint64_t length) {
        int64_t seconds;
        uint64_t nanos;
        if (length == 4) {
            seconds = static_cast<int64_t>(Be(data, 4));
            nanos = 0;
        } else if (length == 8) {
            uint64_t v = Be(data, 8);
            nanos = v >> 34;
            seconds = static_cast<int64_t>(v & 0x3FFFFFFFFull);
        } else if (length == 12) {
            nanos = Be(data, 4);
            seconds = static_cast<int64_t>(Be(data + 4, 8));
        } else {
            throw Error("invalid timestamp size " + std::to_string(length));
        }
        if (nanos > 999999999) throw Error("invalid timestamp nanoseconds " + std::to_string(nanos));
        // Years 1 to 9999, as the round-trip form writes them.
        if (seconds < -62135596800LL || seconds > 253402300799LL) throw Error("timestamp is out of range");
        int64_t days = seconds / 86400, secondOfDay = seconds % 86400;
        if (secondOfDay < 0) {
            secondOfDay += 86400;
            --days;
        }
        // Civil date from days since 1970-01-01 (proleptic Gregorian).
        int64_t z = days + 719468;
        int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        int64_t doe = z - era * 146097;
        int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        int64_t mp = (5 * doy + 2) / 153;
        int64_t day = doy - (153 * mp + 2) / 5 + 1;
        int64_t month = mp < 10 ? mp + 3 : mp - 9;
        int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
        char buf[96];
        std::snprintf(buf, sizeof buf, "\"%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%07lluZ\"",
                      static_cast<long long>(year), static_cast<long long>(month),
                      static_cast<long long>(day), static_cast<long long>(secondOfDay / 3600),
                      static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60),
                      static_cast<unsigned long long>(nanos / 100));
        out += buf;
    }

    void Array(std::string& out, uint64_t count) {
        Nest nest(*this);
        out += '[';
        for (uint64_t i = 0; i < count; ++i) {
            if (i) out += ',';
            Value(out);
        }
        out += ']';
    }

    void Map(std::string& out, uint64_t count) {
        Nest nest(*this);
        out += '{';
        for (uint64_t i = 0; i < count; ++i) {
            if (i) out += ',';
            Key(out);
            out += ':';
            Value(out);
        }
        out += '}';
    }

    // Text and bin keys as values; any other key by the same rules, then quoted (escaped, so that a
    // compound key still gives valid JSON).
    void Key(std::string& out) {
        uint8_t code = Peek();
        bool textual = (code >= 0xA0 && code <= 0xBF) || (code >= 0xD9 && code <= 0xDB) ||
                       (code >= 0xC4 && code <= 0xC6);
        if (textual) return Value(out);
        std::string inner;
        Value(inner);
        // Each level of compound keys escapes the one inside it again, doubling its backslashes, so a
        // short hostile input could ask for an exponentially long text.
        if (inner.size() > kMaxCompoundKey) throw Error("MessagePack map key is too long for JSON text");
        Quoted(out, inner);
    }

    static constexpr size_t kMaxCompoundKey = 64 * 1024;

    class Nest {
    public:
        explicit Nest(JsonConverter& c) : c_(c) {
            if (c_.depth_ >= WireWriter::kMaxDepth) throw WireDepthError();
            ++c_.depth_;
        }
        ~Nest() { --c_.depth_; }

    private:
        JsonConverter& c_;
    };

    WireBytes bytes_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

std::string WireToJsonText(WireBytes bytes) {
    if (bytes.empty()) return "";
    std::string out;
    JsonConverter(bytes).Value(out);
    return out;
}

}  // namespace player
