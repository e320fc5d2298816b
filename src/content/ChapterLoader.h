#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Chapter.h"
#include "scene/Scene2DData.h"
#include "storage/DataLoader.h"

namespace player {

// Reads chapter scripts and scene descriptions (packed data files) through the current resource provider,
// with type factories that map stored names of older builds to today's records. No state.
class ChapterLoader {
public:
    using ChapterCallback = std::function<void(std::shared_ptr<Chapter> chapter)>;
    using SceneCallback = std::function<void(std::shared_ptr<Record> scene)>;

    // The stored name of the scene description record, which the 2D scene registers.
    static constexpr std::string_view kScene2DDataName = Scene2DData::kStoredName;

    // Calls onResult exactly once: with the chapter, or with null when there is no provider, no file, or
    // the file is no chapter. A damaged file is logged and gives null as well.
    static void LoadChapter(const std::string& path, ChapterCallback onResult);
    // The same for a scene description: a record registered as kScene2DDataName (or derived), or null.
    static void LoadScene2DData(const std::string& path, SceneCallback onResult);

    // Null for absent bytes or bytes that hold no chapter; the decoder's warnings are dropped. Throws Error
    // for damaged data.
    static std::shared_ptr<Chapter> DecodeChapter(ByteView bytes);
    static std::shared_ptr<Record> DecodeScene2DData(ByteView bytes);

    // Asked for stored names that name no record: the old drama names give today's drama records, any other
    // command class gives a MissingCommand, anything else nothing.
    static std::shared_ptr<Record> ChapterTypeFactory(const std::string& typeName);
    // The old name of the scene description gives today's record (when the 2D scene has registered it).
    static std::shared_ptr<Record> SceneTypeFactory(const std::string& typeName);
};

}  // namespace player
