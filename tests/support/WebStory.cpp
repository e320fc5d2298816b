#include "support/WebStory.h"

namespace testsupport {

std::vector<player::WebResourceEntry> EntriesOf(const storyserver::StoryServer& server, bool withKeys) {
    std::vector<player::WebResourceEntry> entries;
    for (const auto& file : server.files()->files()) {
        player::WebResourceEntry entry;
        entry.name = file.name;
        entry.hash = file.hash;
        entry.url = storyserver::FileUrl(server, file);
        if (withKeys) entry.key = file.key;
        entry.size = file.sizeKb();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<std::string> NamesOf(const std::vector<player::WebResourceEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

}  // namespace testsupport
