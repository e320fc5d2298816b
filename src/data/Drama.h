#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/OrderedMap.h"
#include "util/Record.h"

namespace player {

// The content tree of one story: its episodes and their chapters, each chapter naming its script file.
// Stored as "Quillmark.Player.Drama.DramaData" (with "+Episode", "+Chapter", "+Orientation"); chapter files
// of older builds name it "Quillmark.Player.VovuvAre.Drama", which the chapter loader still reads.
class Drama : public Record {
public:
    enum class Orientation : int32_t { Portrait = 0, Landscape = 1 };

    class Chapter : public Record {
    public:
        std::string id = NewId();
        std::string path;  // the chapter script file
        OrderedMap<std::string, std::string> modules;
        std::vector<std::string> assets;
        PLAYER_RECORD(Chapter)
    };

    class Episode : public Record {
    public:
        std::string id = NewId();
        std::string name;
        std::string thumbnail;
        std::vector<std::shared_ptr<Chapter>> chapters;
        PLAYER_RECORD(Episode)
    };

    std::string id = NewId();
    std::string package;
    std::string lang;
    std::string defaultPlayerName;
    Orientation orientation = Orientation::Portrait;
    std::vector<std::shared_ptr<Episode>> episodes;

    PLAYER_RECORD(Drama)

private:
    static std::string NewId();
};

const EnumInfo& DescribeEnum(Drama::Orientation);

}  // namespace player
