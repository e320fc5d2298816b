#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// HTTP header fields in the order they came. Names compare case-insensitively (ASCII); a name given twice
// answers with its last value, as a dictionary of the fields would.
class WebHeaders {
public:
    using Entry = std::pair<std::string, std::string>;

    WebHeaders() = default;
    WebHeaders(std::initializer_list<Entry> entries);

    // Adds a field; an earlier one of the same name stays in `entries` but no longer answers `Get`.
    void Add(std::string name, std::string value);
    // Replaces every field of the name by one.
    void Set(std::string name, std::string value);
    void Remove(std::string_view name);
    std::optional<std::string> Get(std::string_view name) const;
    bool Has(std::string_view name) const { return Get(name).has_value(); }

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

    static bool NamesEqual(std::string_view a, std::string_view b);

private:
    std::vector<Entry> entries_;
};

}  // namespace platform
