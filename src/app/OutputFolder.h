#pragma once

#include <optional>
#include <set>
#include <string>

namespace player::app {

// The folder a headless run writes into: its log, frames and sound, and whatever else registers an output.
// Every output is listed in the folder ("storyplayer-outputs.txt") before it is written; the next run there
// deletes exactly the files its predecessor listed, so a folder that holds other files keeps them.
class OutputFolder {
public:
    static constexpr const char* kListName = "storyplayer-outputs.txt";

    // Makes the folder when missing, deletes what the earlier run listed and starts a new list. The reason
    // when the folder cannot be used (then nothing was deleted).
    std::optional<std::string> Open(const std::string& folder);

    // The path for an output of that file name, listed first. Empty, with `why` saying why, when a file
    // the player did not write is in the way (it is never written over) or the list cannot be written.
    std::string Register(const std::string& name, std::string* why = nullptr);

    const std::string& folder() const { return folder_; }
    // Whether every output registered so far was listed.
    bool listed() const { return listed_; }

private:
    std::string folder_;
    std::set<std::string> registered_;
    bool listed_ = true;
};

}  // namespace player::app
