#include "particles/BundleData.h"

#include <cmath>
#include <limits>

#include "util/Error.h"
#include "util/RecordJson.h"

namespace player {

PLAYER_DEFINE_RECORD(BundleData::Spawn, "", Record) {
    using S = BundleData::Spawn;
    r.field("type", &S::type)
        .field("id", &S::id)
        .field("scale", &S::scale)
        .field("containerId", &S::containerId)
        .field("adoptRotation", &S::adoptRotation);
}

PLAYER_DEFINE_RECORD(BundleData::Spawns, "", Record) {
    using S = BundleData::Spawns;
    r.field("onStart", &S::onStart)
        .field("onHalfway", &S::onHalfway)
        .field("onBounce", &S::onBounce)
        .field("onComplete", &S::onComplete);
}

PLAYER_DEFINE_RECORD(BundleData::Params, "", Record) {
    using P = BundleData::Params;
    r.field("radius", &P::radius)
        .field("radial", &P::radial)
        .field("angle", &P::angle)
        .field("uniform", &P::uniform)
        .field("width", &P::width)
        .field("height", &P::height);
}

PLAYER_DEFINE_RECORD(BundleData::Core, "", Record) {
    r.field("type", &BundleData::Core::type).field("params", &BundleData::Core::params);
}

PLAYER_DEFINE_RECORD(BundleData::ComponentParams, "", Record) {
    using C = BundleData::ComponentParams;
    r.field("animationSpeedMin", &C::animationSpeedMin)
        .field("animationSpeedMax", &C::animationSpeedMax)
        .field("anchorX", &C::anchorX)
        .field("anchorY", &C::anchorY)
        .field("loop", &C::loop);
}

PLAYER_DEFINE_RECORD(BundleData::Settings, "", Record) {
    using S = BundleData::Settings;
    r.field("componentType", &S::componentType)
        .field("componentID", &S::componentID)
        .field("componentParams", &S::componentParams)
        .field("durationMin", &S::durationMin)
        .field("durationMax", &S::durationMax)
        .field("distanceMin", &S::distanceMin)
        .field("distanceMax", &S::distanceMax)
        .field("distanceEase", &S::distanceEase)
        .field("moveSpeedMin", &S::moveSpeedMin)
        .field("moveSpeedMax", &S::moveSpeedMax)
        .field("bounceFacMin", &S::bounceFacMin)
        .field("bounceFacMax", &S::bounceFacMax)
        .field("frictionMin", &S::frictionMin)
        .field("frictionMax", &S::frictionMax)
        .field("useMotion", &S::useMotion)
        .field("useRotation", &S::useRotation)
        .field("useAlpha", &S::useAlpha)
        .field("useScale", &S::useScale)
        .field("useTint", &S::useTint)
        .field("useChilds", &S::useChilds)
        .field("useSpawns", &S::useSpawns)
        .field("stopOnBounce", &S::stopOnBounce)
        .field("align", &S::align)
        .field("blendMode", &S::blendMode)
        .field("addOnTop", &S::addOnTop)
        .field("rotationSpeedMin", &S::rotationSpeedMin)
        .field("rotationSpeedMax", &S::rotationSpeedMax)
        .field("randomRotationDirection", &S::randomRotationDirection)
        .field("randomStartRotation", &S::randomStartRotation)
        .field("fadeIn", &S::fadeIn)
        .field("fadeInDurationFac", &S::fadeInDurationFac)
        .field("fadeInEase", &S::fadeInEase)
        .field("alphaStartMin", &S::alphaStartMin)
        .field("alphaStartMax", &S::alphaStartMax)
        .field("alphaEndMin", &S::alphaEndMin)
        .field("alphaEndMax", &S::alphaEndMax)
        .field("alphaEase", &S::alphaEase)
        .field("tintEase", &S::tintEase)
        .field("scaleIn", &S::scaleIn)
        .field("scaleInDurationFac", &S::scaleInDurationFac)
        .field("scaleInEase", &S::scaleInEase)
        .field("uniformScale", &S::uniformScale)
        .field("scaleXStartMin", &S::scaleXStartMin)
        .field("scaleXStartMax", &S::scaleXStartMax)
        .field("scaleXEndMin", &S::scaleXEndMin)
        .field("scaleXEndMax", &S::scaleXEndMax)
        .field("scaleXEase", &S::scaleXEase)
        .field("scaleYStartMin", &S::scaleYStartMin)
        .field("scaleYStartMax", &S::scaleYStartMax)
        .field("scaleYEndMin", &S::scaleYEndMin)
        .field("scaleYEndMax", &S::scaleYEndMax)
        .field("scaleYEase", &S::scaleYEase)
        .field("scaleStartMin", &S::scaleStartMin)
        .field("scaleStartMax", &S::scaleStartMax)
        .field("scaleEndMin", &S::scaleEndMin)
        .field("scaleEndMax", &S::scaleEndMax)
        .field("scaleEase", &S::scaleEase)
        .field("childs", &S::childs)
        .field("spawn", &S::spawn);
}

PLAYER_DEFINE_RECORD(BundleData::BaseEffect, "", Record) {
    using B = BundleData::BaseEffect;
    r.field("id", &B::id).field("name", &B::name).field("type", &B::type).field("containerId", &B::containerId);
}

PLAYER_DEFINE_RECORD(BundleData::Emitter, "", BundleData::BaseEffect) {
    using E = BundleData::Emitter;
    r.field("core", &E::core)
        .field("spawnFrequencyMin", &E::spawnFrequencyMin)
        .field("spawnFrequencyMax", &E::spawnFrequencyMax)
        .field("maxParticles", &E::maxParticles)
        .field("spawnCountMin", &E::spawnCountMin)
        .field("spawnCountMax", &E::spawnCountMax)
        .field("duration", &E::duration)
        .field("infinite", &E::infinite)
        .field("useGravity", &E::useGravity)
        .field("gravity", &E::gravity)
        .field("useFloor", &E::useFloor)
        .field("floorY", &E::floorY)
        .field("rotation", &E::rotation)
        .field("autoRotation", &E::autoRotation)
        .field("particleSettings", &E::particleSettings)
        .field("childs", &E::childs);
}

PLAYER_DEFINE_RECORD(BundleData::EffectSettings, "", Record) {
    using E = BundleData::EffectSettings;
    r.field("componentId", &E::componentId)
        .field("componentType", &E::componentType)
        .field("delay", &E::delay)
        .field("componentParams", &E::componentParams)
        .field("scaleMin", &E::scaleMin)
        .field("scaleMax", &E::scaleMax)
        .field("alphaMin", &E::alphaMin)
        .field("alphaMax", &E::alphaMax)
        .field("rotationMin", &E::rotationMin)
        .field("rotationMax", &E::rotationMax)
        .field("blendMode", &E::blendMode)
        .field("tint", &E::tint)
        .field("duration", &E::duration)
        .field("containerId", &E::containerId)
        .field("triggerValue", &E::triggerValue);
}

PLAYER_DEFINE_RECORD(BundleData::Sequence, "", BundleData::BaseEffect) {
    using S = BundleData::Sequence;
    r.field("delay", &S::delay).field("scaleMin", &S::scaleMin).field("scaleMax", &S::scaleMax).field("effects", &S::effects);
}

PLAYER_DEFINE_RECORD(BundleData, "", Record) {
    r.field("name", &BundleData::name)
        .field("spritesheetFilter", &BundleData::spritesheetFilter)
        .field("maxParticles", &BundleData::maxParticles)
        .field("useBlendModes", &BundleData::useBlendModes)
        .field("emitters", &BundleData::emitters)
        .field("sequences", &BundleData::sequences);
}

namespace {

// A JSON number that is a whole number from 0 to 2^32 − 1; null (or no such key) leaves the value.
void ReadUInt32(const Json& object, const char* key, uint32_t& value) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    double v = 0;
    if (it->is_number_unsigned()) v = static_cast<double>(it->get<uint64_t>());
    else if (it->is_number_integer()) v = static_cast<double>(it->get<int64_t>());
    else if (it->is_number_float()) v = it->get<double>();
    else throw Error(std::string("JSON: expected a UInt32 for ") + key + ", found " + it->type_name());
    if (!(v >= 0 && v <= static_cast<double>(std::numeric_limits<uint32_t>::max()) && std::trunc(v) == v))
        throw Error("JSON: " + it->dump() + " is not a UInt32");
    value = static_cast<uint32_t>(v);
}

}  // namespace

std::shared_ptr<BundleData> BundleData::FromJsonText(std::string_view text) {
    try {
        Json json = ParseJson(text);
        auto bundle = std::static_pointer_cast<BundleData>(RecordFromJson(json, BundleData::Info()));
        if (!bundle) return nullptr;
        // The colours, which the record reader cannot hold, from the same places in the text.
        auto list = json.find("emitters");
        if (list != json.end() && list->is_array()) {
            for (size_t i = 0; i < list->size() && i < bundle->emitters.size(); ++i) {
                const auto& emitter = bundle->emitters[i];
                const Json& item = (*list)[i];
                if (!emitter || !emitter->particleSettings || !item.is_object()) continue;
                auto settings = item.find("particleSettings");
                if (settings == item.end() || !settings->is_object()) continue;
                ReadUInt32(*settings, "tintStart", emitter->particleSettings->tintStart);
                ReadUInt32(*settings, "tintEnd", emitter->particleSettings->tintEnd);
            }
        }
        return bundle;
    } catch (const Error&) {
        return nullptr;
    }
}

}  // namespace player
