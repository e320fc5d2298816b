#pragma once

// The key table of a map-form formatter: wire keys as raw UTF-8 bytes mapped to member indices. Keys read
// from the input are matched on their bytes in place, exactly and case-sensitively; no text is made.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/WireWriter.h"

namespace player {

class KeyTable {
public:
    // Registers the key's UTF-8 bytes under the index. An empty key is ignored; a key added again takes
    // the later index.
    void Add(std::string_view key, int32_t index);

    // Whether the bytes are exactly a registered key; index is -1 when not.
    bool TryGetValue(std::span<const uint8_t> key, int32_t& index) const;
    bool TryGetValue(WireBytes bytes, ByteSegment key, int32_t& index) const {
        return TryGetValue(bytes.subspan(static_cast<size_t>(key.offset), static_cast<size_t>(key.length)),
                           index);
    }

    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string key;
        int32_t index;
    };
    std::vector<Entry> entries_;  // records have few keys: a scan on length, then bytes, beats hashing
};

}  // namespace player
