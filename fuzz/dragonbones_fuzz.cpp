// Skeleton and atlas files come with downloaded content: parsing, building every armature (its IK
// constraints, surfaces, child armatures and default actions), one advance of its first animation, a seek
// to its end, meshing every slot and showing each of its displays must never crash, hang or allocate
// without bound. The input is the skeleton JSON, a NUL byte, then the atlas JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dragonbones/Factory.h"
#include "platform/services/JsonNesting.h"
#include "platform/services/Log.h"

namespace {

using Json = nlohmann::json;
namespace db = platform::dragonbones;

// The loaders read JSON with a nesting limit, checked before parsing; so does this target.
Json Parse(const std::string& text) {
    if (platform::JsonNestsDeeperThan(text, 64)) return nullptr;
    return Json::parse(text, nullptr, false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    Json skeleton = Parse(input.substr(0, split));
    Json atlas = split == std::string::npos ? Json(nullptr) : Parse(input.substr(split + 1));
    db::Factory& factory = db::Factory::instance();
    if (atlas.is_object()) factory.ParseTextureAtlasData(atlas, nullptr, "fuzz");
    if (auto parsed = factory.ParseDragonBonesData(skeleton, "fuzz")) {
        for (const std::string& name : parsed->armatureNames) {
            try {
                auto armature = factory.BuildArmature(name, "fuzz");
                auto names = armature->animation().animationNames();
                auto state = names.empty() ? nullptr : armature->animation().Play(names.front());
                armature->AdvanceTime(0.1);
                if (state) {
                    state->SetCurrentTime(state->duration());
                    armature->AdvanceTime(0);
                }
                db::SlotGeometry geometry;
                for (db::Slot* slot : armature->slots()) slot->BuildGeometry(geometry);
                // Every display of every slot once, child armatures among them, with what they draw.
                for (db::Slot* slot : armature->slots())
                    for (int i = 0; i < static_cast<int>(slot->displayList().size()) && i < 8; ++i) {
                        slot->SetDisplayIndex(i);
                        armature->AdvanceTime(0.05);
                        if (db::Armature* child = slot->childArmature())
                            for (db::Slot* childSlot : child->slots()) childSlot->BuildGeometry(geometry);
                    }
            } catch (const db::DragonBonesError&) {
            }
        }
    }
    db::Factory::ResetForTests();
    return 0;
}
