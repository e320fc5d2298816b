#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "util/Error.h"

namespace player {

// A map that iterates in insertion order, for the maps whose order reaches a file, a peer or the screen.
template <class K, class V>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        for (auto& item : items) insert_or_assign(item.first, item.second);
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    bool contains(const K& key) const { return index_.count(key) != 0; }

    iterator find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? entries_.end() : entries_.begin() + it->second;
    }
    const_iterator find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? entries_.end() : entries_.begin() + it->second;
    }

    // Adds the pair unless the key is there; returns whether it was added.
    bool insert(K key, V value) {
        if (contains(key)) return false;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(std::move(key), std::move(value));
        return true;
    }

    // Like std::map: adds the pair unless the key is there.
    std::pair<iterator, bool> try_emplace(K key, V value) {
        auto it = index_.find(key);
        if (it != index_.end()) return {entries_.begin() + it->second, false};
        index_.emplace(key, entries_.size());
        entries_.emplace_back(std::move(key), std::move(value));
        return {entries_.end() - 1, true};
    }

    void insert_or_assign(const K& key, V value) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(value);
        } else {
            index_.emplace(key, entries_.size());
            entries_.emplace_back(key, std::move(value));
        }
    }

    V& operator[](const K& key) {
        auto it = index_.find(key);
        if (it != index_.end()) return entries_[it->second].second;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, V{});
        return entries_.back().second;
    }

    V& at(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) throw Error("key not found");
        return entries_[it->second].second;
    }
    const V& at(const K& key) const {
        auto it = index_.find(key);
        if (it == index_.end()) throw Error("key not found");
        return entries_[it->second].second;
    }

    // Removes the key, keeping the order of the others; returns whether it was there.
    bool erase(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        size_t pos = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + pos);
        for (auto& [k, i] : index_)
            if (i > pos) --i;
        return true;
    }

    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

private:
    std::vector<value_type> entries_;
    std::map<K, size_t> index_;
};

}  // namespace player
