#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "util/Record.h"

namespace player {

// The sprite atlas of a particle effect in the JSON-hash sprite-sheet layout: named frames cut from one
// image, in image pixels measured from its top-left corner. Member names are the JSON keys; absent ones
// keep their defaults (null, false, 0).
class AtlasData : public Record {
public:
    class Pos : public Record {
    public:
        float x = 0.0f, y = 0.0f;
        PLAYER_RECORD(Pos)
    };
    class Size : public Record {
    public:
        float w = 0.0f, h = 0.0f;
        PLAYER_RECORD(Size)
    };
    class PosSize : public Record {
    public:
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        PLAYER_RECORD(PosSize)
    };

    class Frame : public Record {
    public:
        std::shared_ptr<PosSize> frame;  // the rectangle in the atlas image
        bool rotated = false;            // stored turned by a quarter turn
        bool trimmed = false;
        std::shared_ptr<PosSize> spriteSourceSize;  // the trimmed rectangle within the untrimmed sprite
        std::shared_ptr<Size> sourceSize;
        std::shared_ptr<Pos> pivot;  // normalised
        PLAYER_RECORD(Frame)
    };

    class Meta : public Record {
    public:
        std::string image;  // the atlas image, a file name beside the atlas or a resource path
        std::shared_ptr<Size> size;
        std::string format, version, scale;
        PLAYER_RECORD(Meta)
    };

    // By key, in ordinal order of the keys (frame animations play their frames in that order).
    std::map<std::string, std::shared_ptr<Frame>> frames;
    std::shared_ptr<Meta> meta;

    // The frame of that key; none when the atlas has no such frame.
    const Frame* FindFrame(const std::string& key) const;

    // The atlas of a JSON text; none for a text that is not JSON, not an object at the top, or holds a value
    // of the wrong kind.
    static std::shared_ptr<AtlasData> FromJsonText(std::string_view text);

    PLAYER_RECORD(AtlasData)
};

}  // namespace player
