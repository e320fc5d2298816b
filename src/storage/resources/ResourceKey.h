#pragma once

#include <string>
#include <vector>

namespace player {

// How a resource set names its resources: the paths joined with "@". The paths "a", "b" and the single
// path "a@b" therefore name the same resource.
struct ResourceKey {
    static std::string Make(const std::vector<std::string>& paths) {
        std::string key;
        for (size_t i = 0; i < paths.size(); ++i) {
            if (i > 0) key += '@';
            key += paths[i];
        }
        return key;
    }

    // The prefix followed by the paths (the prefix alone when there are none).
    static std::vector<std::string> Prefix(const std::string& prefix, const std::vector<std::string>& paths) {
        std::vector<std::string> all;
        all.reserve(paths.size() + 1);
        all.push_back(prefix);
        all.insert(all.end(), paths.begin(), paths.end());
        return all;
    }
};

}  // namespace player
