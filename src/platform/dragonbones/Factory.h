#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dragonbones/Armature.h"
#include "platform/dragonbones/DragonBonesData.h"

namespace platform {
class Object;
}

namespace platform::dragonbones {

class ArmatureComponent;

// Raised when an armature cannot be built (unknown data or armature name).
class DragonBonesError : public std::runtime_error {
public:
    explicit DragonBonesError(const std::string& message) : std::runtime_error(message) {}
};

// Frees what disposed armatures left behind. Nothing else runs on it: armatures move only when their
// owner calls AdvanceTime.
class WorldClock {
public:
    void AdvanceTime(double seconds);

private:
    friend class Factory;
    std::vector<std::unique_ptr<Armature>> released_;
};

// The one factory of the process: skeleton and atlas data registered under names, and armatures built
// from them. Built armatures share their data, so forgetting a registration (without disposing) leaves
// them working. Main thread only.
class Factory {
public:
    static Factory& instance();
    // Forgets every registration and frees released armatures (tests).
    static void ResetForTests();

    // Parses and registers skeleton data under `name` (replacing an earlier registration); none, with a
    // warning in the log, when the file is refused.
    std::shared_ptr<const DragonBonesData> ParseDragonBonesData(const nlohmann::json& raw, const std::string& name,
                                                               double scale = 1);
    // Parses an atlas and registers it beside the others of `name`; the caller may set its size, dispose
    // flag and material (`texture`) afterwards.
    std::shared_ptr<TextureAtlasData> ParseTextureAtlasData(const nlohmann::json& raw, std::shared_ptr<Material> texture,
                                                           const std::string& name, double scale = 1);
    std::shared_ptr<const DragonBonesData> GetDragonBonesData(const std::string& name) const;
    std::vector<std::shared_ptr<TextureAtlasData>> GetTextureAtlasData(const std::string& name) const;
    // Forgets a registration. Disposing an atlas also lets go of its material when its dispose flag is set.
    void RemoveDragonBonesData(const std::string& name, bool disposeData = true);
    void RemoveTextureAtlasData(const std::string& name, bool disposeData = true);

    // An armature without anything to show it (for tests and measurements). An empty data name searches
    // every registration, an empty skin name takes the default skin, an empty atlas name the data's own.
    // Throws DragonBonesError when the armature is not there.
    std::unique_ptr<Armature> BuildArmature(const std::string& armatureName, const std::string& dragonBonesName = {},
                                            const std::string& skinName = {}, const std::string& textureAtlasName = {});
    // The armature on an engine object (a new one named after the armature, or `existing`), with one child
    // object per slot that draws it. Throws DragonBonesError like BuildArmature.
    ArmatureComponent* BuildArmatureComponent(const std::string& armatureName, const std::string& dragonBonesName = {},
                                              const std::string& skinName = {}, const std::string& textureAtlasName = {},
                                              Object* existing = nullptr, bool forUI = false);

    // Puts the skin's displays on the armature's slots; their textures come from the atlases registered
    // under the skin's own data name.
    bool ReplaceSkin(Armature& armature, const SkinData& skin, bool isOverride = false,
                     const std::vector<std::string>* exclude = nullptr);

    WorldClock& clock() { return clock_; }
    // Keeps a disposed armature until the clock next advances.
    void Release(std::unique_ptr<Armature> armature);

private:
    Factory() = default;
    Armature::TextureResolver Resolver(const std::string& atlasName) const;
    Armature::ArmatureResolver ArmatureResolver() const;

    std::map<std::string, std::shared_ptr<const DragonBonesData>> data_;
    std::map<std::string, std::vector<std::shared_ptr<TextureAtlasData>>> atlases_;
    WorldClock clock_;
};

}  // namespace platform::dragonbones
