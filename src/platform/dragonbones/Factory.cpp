/*
 * Keeps skeleton data and atlases in two maps keyed by registration name and builds armatures from
 * them. A build picks the armature data and skin, then passes the armature two resolver callbacks
 * that look up textures and child armatures in those maps, so the registrations must be present
 * while displays are being set. Disposed armatures are parked on the clock and destroyed at its
 * next advance.
 */
#include "platform/dragonbones/Factory.h"

#include "platform/core/Object.h"
#include "platform/dragonbones/ArmatureComponent.h"
#include "platform/dragonbones/DataParser.h"

namespace platform::dragonbones {

// The elapsed time plays no part; a call at any step destroys all the armatures parked by Release.
void WorldClock::AdvanceTime(double) { released_.clear(); }

Factory& Factory::instance() {
    static Factory factory;
    return factory;
}

void Factory::ResetForTests() {
    Factory& f = instance();
    f.data_.clear();
    f.atlases_.clear();
    f.clock_.released_.clear();
}

std::shared_ptr<const DragonBonesData> Factory::ParseDragonBonesData(const nlohmann::json& raw, const std::string& name,
                                                                    double scale) {
    std::shared_ptr<const DragonBonesData> data = ParseSkeletonJson(raw, name, scale);
    // Refused data leaves both maps untouched, so an earlier registration under the name survives
    // a failed parse.
    if (data) {
        data_[name] = data;
        for (const auto& atlas : data->textureAtlases) atlases_[name].push_back(atlas);
    }
    return data;
}

std::shared_ptr<TextureAtlasData> Factory::ParseTextureAtlasData(const nlohmann::json& raw, std::shared_ptr<Material> texture,
                                                                const std::string& name, double scale) {
    auto atlas = ParseAtlasJson(raw, name, scale);
    atlas->texture = std::move(texture);
    atlases_[name].push_back(atlas);
    return atlas;
}

std::shared_ptr<const DragonBonesData> Factory::GetDragonBonesData(const std::string& name) const {
    auto it = data_.find(name);
    return it == data_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TextureAtlasData>> Factory::GetTextureAtlasData(const std::string& name) const {
    auto it = atlases_.find(name);
    return it == atlases_.end() ? std::vector<std::shared_ptr<TextureAtlasData>>{} : it->second;
}

// Only the skeleton entry goes; atlases under the same name stay until RemoveTextureAtlasData.
void Factory::RemoveDragonBonesData(const std::string& name, bool) { data_.erase(name); }

void Factory::RemoveTextureAtlasData(const std::string& name, bool disposeData) {
    auto it = atlases_.find(name);
    if (it == atlases_.end()) return;
    // The atlas objects are shared, so whoever still holds one sees its material gone too. Without
    // disposal only the map's references are dropped.
    if (disposeData)
        for (auto& atlas : it->second)
            if (atlas->disposeEnabled) atlas->texture.reset();
    atlases_.erase(it);
}

Armature::TextureResolver Factory::Resolver(const std::string& atlasName) const {
    // Textures are looked up when the displays are set, so the atlases may be forgotten afterwards.
    return [this, atlasName](const std::string& dataName, const std::string& textureName) {
        SlotDisplay found;
        // An empty atlas name falls back to the data name passed with each lookup, so displays
        // from different skeleton files can each find their own atlases.
        auto it = atlases_.find(atlasName.empty() ? dataName : atlasName);
        if (it == atlases_.end()) return found;
        // Atlases are tried in the order they were registered, and the first one holding the name
        // wins. No match returns an empty SlotDisplay.
        for (const auto& atlas : it->second)
            if (auto texture = atlas->GetTexture(textureName)) {
                found.texture = std::move(texture);
                found.atlas = atlas;
                break;
            }
        return found;
    };
}

std::unique_ptr<Armature> Factory::BuildArmature(const std::string& armatureName, const std::string& dragonBonesName,
                                                 const std::string& skinName, const std::string& textureAtlasName) {
    std::shared_ptr<const DragonBonesData> data;
    std::shared_ptr<const ArmatureData> armature;
    // The map is ordered by name, so with an empty data name and the armature present in both "a"
    // and "b", the one in "a" is taken.
    for (const auto& [name, d] : data_) {
        if (!dragonBonesName.empty() && name != dragonBonesName) continue;
        // An empty armature name means the first armature in the file order of the data being
        // looked at.
        const std::string wanted = armatureName.empty() && !d->armatureNames.empty() ? d->armatureNames.front() : armatureName;
        if ((armature = d->GetArmature(wanted))) {
            data = d;
            break;
        }
    }
    if (!armature)
        throw DragonBonesError("No armature \"" + armatureName + "\" in DragonBones data \"" + dragonBonesName + "\"");
    auto skin = skinName.empty() ? armature->defaultSkin : armature->GetSkin(skinName);
    // An unknown skin name is not an error: the default skin takes its place.
    if (!skin) skin = armature->defaultSkin;
    auto built = std::make_unique<Armature>(armature, skin.get(), Resolver(textureAtlasName), ArmatureResolver());
    // The default actions run at the end of the first pose: what they start shows from the next advance.
    built->QueueDefaultActions();
    // Advancing by zero poses the armature, so the caller receives it already in its first pose.
    built->AdvanceTime(0);
    return built;
}

Armature::ArmatureResolver Factory::ArmatureResolver() const {
    // Child armatures are built with their parent, while the registration is still there.
    return [this](const std::string& dataName, const std::string& armatureName) -> std::shared_ptr<const ArmatureData> {
        auto it = data_.find(dataName);
        return it == data_.end() ? nullptr : it->second->GetArmature(armatureName);
    };
}

ArmatureComponent* Factory::BuildArmatureComponent(const std::string& armatureName, const std::string& dragonBonesName,
                                                   const std::string& skinName, const std::string& textureAtlasName,
                                                   Object* existing, bool) {
    // Built before any object is created, so a throw for an unknown armature leaves no empty
    // object behind.
    auto armature = BuildArmature(armatureName, dragonBonesName, skinName, textureAtlasName);
    // The name has to be read here, before the armature is moved into the component.
    Object* object = existing ? existing : Object::Create(armature->name());
    return object->AddComponent<ArmatureComponent>(std::move(armature));
}

bool Factory::ReplaceSkin(Armature& armature, const SkinData& skin, bool isOverride, const std::vector<std::string>* exclude) {
    // The empty atlas name makes the resolver use the skin's own data name.
    armature.ReplaceSkin(skin, isOverride, exclude, Resolver({}), ArmatureResolver());
    return true;
}

void Factory::Release(std::unique_ptr<Armature> armature) {
    // Ownership moves to the clock, so pointers to the armature stay valid until the next
    // AdvanceTime or ResetForTests. Null is ignored.
    if (armature) clock_.released_.push_back(std::move(armature));
}

}  // namespace platform::dragonbones
