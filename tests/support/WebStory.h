#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "StoryFiles.h"
#include "StoryServer.h"
#include "storage/resources/WebResourceProvider.h"

namespace testsupport {

// The web provider's entry of every file the story server serves, in its order, with the key that
// server.json gives it (none when `withKeys` is false).
std::vector<player::WebResourceEntry> EntriesOf(const storyserver::StoryServer& server, bool withKeys = true);
std::vector<std::string> NamesOf(const std::vector<player::WebResourceEntry>& entries);

}  // namespace testsupport
