/*
 * Keeps header fields as a list in the order they were added, matching names without regard to
 * ASCII case. Add allows repeated names, Set replaces every entry of that name with one at the
 * end, and Get returns the latest.
 */
#include "platform/web/WebHeaders.h"

#include <algorithm>

namespace platform {

namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

WebHeaders::WebHeaders(std::initializer_list<Entry> entries) : entries_(entries) {}

bool WebHeaders::NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

void WebHeaders::Add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }

void WebHeaders::Set(std::string name, std::string value) {
    // Has to come before the move below, which may leave name empty.
    Remove(name);
    Add(std::move(name), std::move(value));
}

void WebHeaders::Remove(std::string_view name) {
    std::erase_if(entries_, [&](const Entry& e) { return NamesEqual(e.first, name); });
}

std::optional<std::string> WebHeaders::Get(std::string_view name) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (NamesEqual(it->first, name)) return it->second;
    return std::nullopt;
}

}  // namespace platform
