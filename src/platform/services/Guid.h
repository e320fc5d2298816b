#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// A 128-bit identifier. New ones are random version-4 GUIDs (RFC 4122): 122 random bits, the version
// nibble 4 and the variant bits 10.
class Guid {
public:
    using Bytes = std::array<uint8_t, 16>;
    // Fills 16 bytes with randomness; the version and variant bits are set afterwards.
    using Source = std::function<Bytes()>;

    Guid() = default;  // all zeros
    explicit Guid(const Bytes& bytes) : bytes_(bytes) {}

    static Guid NewGuid();

    // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx": 36 lower-case characters in byte order.
    std::string ToString() const;
    // The same 32 hexadecimal digits without the hyphens.
    std::string ToCompactString() const;

    const Bytes& bytes() const { return bytes_; }
    int Version() const { return bytes_[6] >> 4; }
    bool operator==(const Guid&) const = default;

    // The operating system's randomness (getrandom) is the default; tests install a deterministic source.
    static void SetSource(Source source);  // empty: back to the default
    static void Reset();
    // A deterministic source for tests: the same seed gives the same GUIDs in the same order.
    static Source SeededSource(uint64_t seed);

private:
    Bytes bytes_{};
};

}  // namespace platform
