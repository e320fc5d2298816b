/*
 * Makes version-4 GUIDs from a replaceable source of 16 random bytes and prints them as lower-case
 * hexadecimal. NewGuid asks the current source for bytes and then fixes the version and variant
 * bits itself, so a test source need not set them. The source is shared by the whole process until
 * SetSource or Reset changes it.
 */
#include "platform/services/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <memory>
#include <random>

namespace platform {

namespace {

Guid::Bytes SystemRandomBytes() {
    Guid::Bytes bytes{};
    size_t done = 0;
    // getrandom may be interrupted or return fewer bytes than asked, so the loop goes on from what
    // is already filled.
    while (done < bytes.size()) {
        ssize_t n = getrandom(bytes.data() + done, bytes.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (done < bytes.size()) {
        // Without getrandom (very old kernels) random_device still reads the system's entropy source.
        std::random_device device;
        // Overwrites all 16 bytes, including any that getrandom did deliver.
        for (auto& b : bytes) b = static_cast<uint8_t>(device());
    }
    return bytes;
}

Guid::Source& Current() {
    static Guid::Source source = SystemRandomBytes;
    return source;
}

void AppendHex(std::string& out, uint8_t b) {
    static const char digits[] = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 0x0F];
}

}  // namespace

Guid Guid::NewGuid() {
    Bytes bytes = Current()();
    // Keeps the low nibble and sets the high one to 4: 0xAB becomes 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF, so this digit prints
    // as 8, 9, a or b.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Guid(bytes);
}

std::string Guid::ToString() const {
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        AppendHex(out, bytes_[i]);
    }
    return out;
}

std::string Guid::ToCompactString() const {
    std::string out;
    out.reserve(32);
    for (uint8_t b : bytes_) AppendHex(out, b);
    return out;
}

void Guid::SetSource(Source source) { Current() = source ? std::move(source) : Source(SystemRandomBytes); }

void Guid::Reset() { Current() = SystemRandomBytes; }

Guid::Source Guid::SeededSource(uint64_t seed) {
    // Shared because std::function may be copied: the copies then advance one engine instead of
    // repeating its sequence.
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return [engine] {
        Bytes bytes{};
        for (size_t i = 0; i < bytes.size(); i += 8) {
            uint64_t word = (*engine)();
            // Takes the low byte first by shifting, so the result does not depend on the machine's
            // byte order.
            for (size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
        }
        return bytes;
    };
}

}  // namespace platform
