#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace player {

struct ProtectedValueProbe;

// Holds a value masked in memory, so that a memory scanner does not find a choice's text or purchase id
// (or a count) by its plain bytes, and tells when the masked bytes were altered from outside. Each holder
// masks with a key of its own; a check word over the plain bytes is kept beside them. Once an alteration
// has been seen, IsTampered keeps saying so, whatever is stored afterwards.
//
// T is std::string or a trivially copyable type (numbers, enumerations). Empty (no value) and an empty
// string are different values. Main thread only, like its callers.
template <class T>
class ProtectedValue {
    static_assert(std::is_same_v<T, std::string> || std::is_trivially_copyable_v<T>,
                  "ProtectedValue holds texts and plain values");

public:
    ProtectedValue() : key_(NextKey()) { Store(nullptr); }
    explicit ProtectedValue(const T& value) : key_(NextKey()) { Store(&value); }
    explicit ProtectedValue(const std::optional<T>& value) : key_(NextKey()) { Store(value ? &*value : nullptr); }

    bool HasValue() const { return hasValue_; }
    // The value, or T's default when the holder is empty.
    T Get() const {
        std::vector<uint8_t> plain = Unmask();
        if constexpr (std::is_same_v<T, std::string>) {
            return std::string(plain.begin(), plain.end());
        } else {
            T value{};
            if (plain.size() == sizeof(T)) std::memcpy(&value, plain.data(), sizeof(T));
            return value;
        }
    }
    std::optional<T> GetOptional() const { return hasValue_ ? std::optional<T>(Get()) : std::nullopt; }
    void Set(const T& value) {
        Check();
        Store(&value);
    }
    void Reset() {
        Check();
        Store(nullptr);
    }

    // Whether the held bytes changed behind the holder's back; sticky once seen.
    bool IsTampered() const {
        Check();
        return tampered_;
    }

private:
    friend struct ProtectedValueProbe;

    static uint64_t NextKey() {
        // A different key per holder (splitmix64 of a counter); the mask needs no secrecy, only variety.
        static std::atomic<uint64_t> counter{0x6a09e667f3bcc909ull};
        uint64_t z = counter.fetch_add(0x9e3779b97f4a7c15ull) + 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    uint8_t MaskByte(size_t i) const {
        uint64_t k = key_ + 0x9e3779b97f4a7c15ull * (i / 8 + 1);
        k = (k ^ (k >> 29)) * 0xbf58476d1ce4e5b9ull;
        return static_cast<uint8_t>(k >> ((i % 8) * 8));
    }
    // FNV-1a over the plain bytes and their count, mixed with the key.
    uint64_t CheckWord(const std::vector<uint8_t>& plain) const {
        uint64_t h = 0xcbf29ce484222325ull ^ key_;
        for (uint8_t b : plain) h = (h ^ b) * 0x100000001b3ull;
        h = (h ^ plain.size()) * 0x100000001b3ull;
        return h ^ (hasValue_ ? 0x5bd1e995ull : 0);
    }
    std::vector<uint8_t> Unmask() const {
        std::vector<uint8_t> plain(masked_.size());
        for (size_t i = 0; i < masked_.size(); ++i) plain[i] = masked_[i] ^ MaskByte(i);
        return plain;
    }
    void Store(const T* value) {
        hasValue_ = value != nullptr;
        std::vector<uint8_t> plain;
        if (value) {
            if constexpr (std::is_same_v<T, std::string>) {
                plain.assign(value->begin(), value->end());
            } else {
                plain.resize(sizeof(T));
                std::memcpy(plain.data(), value, sizeof(T));
            }
        }
        masked_.resize(plain.size());
        for (size_t i = 0; i < plain.size(); ++i) masked_[i] = plain[i] ^ MaskByte(i);
        check_ = CheckWord(plain);
    }
    void Check() const {
        if (!tampered_ && CheckWord(Unmask()) != check_) tampered_ = true;
    }

    uint64_t key_;
    std::vector<uint8_t> masked_;
    uint64_t check_ = 0;
    bool hasValue_ = false;
    mutable bool tampered_ = false;
};

}  // namespace player
