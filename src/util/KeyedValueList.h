#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace player {

// A small most-recently-used cache: string-keyed values, the newest or most recently read first, with an
// optional capacity beyond which the least recently used are dropped. T is a nullable handle (usually a
// std::shared_ptr); a missing key reads as T{}, like a stored empty value. Keys compare as exact bytes.
template <class T>
class KeyedValueList {
    static_assert(std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>,
                  "values are handles that can be empty and shared");

public:
    // A capacity of 0 or less keeps every entry.
    explicit KeyedValueList(int32_t capacity = 0) : capacity_(capacity) {}

    // Puts the pair first, replacing an entry of the same key, then drops what is beyond the capacity.
    void Add(std::string key, T value) {
        auto it = Find(key);
        if (it != entries_.end()) entries_.erase(it);
        entries_.insert(entries_.begin(), {std::move(key), std::move(value)});
        if (capacity_ >= 1 && entries_.size() > static_cast<size_t>(capacity_))
            entries_.resize(static_cast<size_t>(capacity_));
    }

    // The value under the key, which becomes the most recent entry; T{} when there is none.
    T Get(std::string_view key) {
        auto it = Find(key);
        if (it == entries_.end()) return T{};
        if (it != entries_.begin()) std::rotate(entries_.begin(), it, it + 1);
        return entries_.front().second;
    }

    void Clear() { entries_.clear(); }

    int32_t capacity() const { return capacity_; }
    size_t size() const { return entries_.size(); }
    // The keys, most recent first.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        out.reserve(entries_.size());
        for (const auto& entry : entries_) out.push_back(entry.first);
        return out;
    }

private:
    using Entry = std::pair<std::string, T>;

    typename std::vector<Entry>::iterator Find(std::string_view key) {
        return std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.first == key; });
    }

    std::vector<Entry> entries_;
    int32_t capacity_;
};

}  // namespace player
