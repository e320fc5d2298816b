#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/Record.h"

namespace player {

// A particle effect bundle as its JSON text gives it: emitters (what particles look like and how they are
// born and move) and sequences (emitters started one after another). Member names are the JSON keys; a
// member the text lacks keeps the default below (null for nested records and lists). The simulation reads
// it shared and never changes it.
class BundleData : public Record {
public:
    // A request to start an effect of the bundle: type 0 an emitter, 1 a sequence, by its id.
    class Spawn : public Record {
    public:
        int32_t type = 0;
        int32_t id = 0;
        float scale = 0.0f;       // not applied
        std::string containerId;  // not applied
        bool adoptRotation = false;
        PLAYER_RECORD(Spawn)
    };
    using SpawnList = std::vector<std::shared_ptr<Spawn>>;

    // The effects a particle starts at four moments of its life.
    class Spawns : public Record {
    public:
        SpawnList onStart, onHalfway, onBounce, onComplete;
        PLAYER_RECORD(Spawns)
    };

    // Where an emitter places new particles: box (width × height), circle (radius, angle) or ring.
    class Params : public Record {
    public:
        float radius = 0.0f;
        bool radial = false;
        float angle = 0.0f;  // radians
        bool uniform = false;
        float width = 0.0f, height = 0.0f;
        PLAYER_RECORD(Params)
    };
    class Core : public Record {
    public:
        std::string type;  // "box", "circle" or "ring"
        std::shared_ptr<Params> params;
        PLAYER_RECORD(Core)
    };

    // The sprite of a particle: frame animation speed (a frame time in seconds), anchor and looping.
    class ComponentParams : public Record {
    public:
        float animationSpeedMin = 0.0f, animationSpeedMax = 0.0f;
        float anchorX = 0.0f, anchorY = 0.0f;
        bool loop = false;
        PLAYER_RECORD(ComponentParams)
    };

    // What one particle draws its life from. Colours are 0xRRGGBB.
    class Settings : public Record {
    public:
        int32_t componentType = 0;  // 0 one atlas frame, 1 a frame animation
        std::string componentID;
        std::shared_ptr<ComponentParams> componentParams;
        float durationMin = 0.0f, durationMax = 0.0f;
        float distanceMin = 0.0f, distanceMax = 0.0f;
        std::string distanceEase;
        float moveSpeedMin = 0.0f, moveSpeedMax = 0.0f;
        float bounceFacMin = 0.0f, bounceFacMax = 0.0f;
        float frictionMin = 0.0f, frictionMax = 0.0f;
        bool useMotion = false, useRotation = false, useAlpha = false, useScale = false, useTint = false;
        bool useChilds = false, useSpawns = false, stopOnBounce = false, align = false;
        int32_t blendMode = 0;  // 0 normal, anything else additive
        bool addOnTop = false;
        float rotationSpeedMin = 0.0f, rotationSpeedMax = 0.0f;
        bool randomRotationDirection = false, randomStartRotation = false;
        bool fadeIn = false;
        float fadeInDurationFac = 0.0f;
        std::string fadeInEase;
        float alphaStartMin = 0.0f, alphaStartMax = 0.0f, alphaEndMin = 0.0f, alphaEndMax = 0.0f;
        std::string alphaEase;
        // Unsigned 32-bit in the text, which the record members cannot hold: BundleData::FromJsonText reads
        // them with a checked conversion.
        uint32_t tintStart = 0, tintEnd = 0;
        std::string tintEase;
        bool scaleIn = false;
        float scaleInDurationFac = 0.0f;
        std::string scaleInEase;
        bool uniformScale = false;
        float scaleXStartMin = 0.0f, scaleXStartMax = 0.0f, scaleXEndMin = 0.0f, scaleXEndMax = 0.0f;
        std::string scaleXEase;
        float scaleYStartMin = 0.0f, scaleYStartMax = 0.0f, scaleYEndMin = 0.0f, scaleYEndMax = 0.0f;
        std::string scaleYEase;
        float scaleStartMin = 0.0f, scaleStartMax = 0.0f, scaleEndMin = 0.0f, scaleEndMax = 0.0f;
        std::string scaleEase;
        SpawnList childs;
        std::shared_ptr<Spawns> spawn;
        PLAYER_RECORD(Settings)
    };

    class BaseEffect : public Record {
    public:
        int32_t id = 0;  // what spawn requests name
        std::string name;
        int32_t type = 0;
        std::string containerId;
        PLAYER_RECORD(BaseEffect)
    };

    class Emitter : public BaseEffect {
    public:
        std::shared_ptr<Core> core;
        float spawnFrequencyMin = 0.0f, spawnFrequencyMax = 0.0f;  // seconds between batches
        int32_t maxParticles = 0;
        int32_t spawnCountMin = 0, spawnCountMax = 0;  // the maximum itself is never drawn
        float duration = 0.0f;
        bool infinite = false;
        bool useGravity = false;
        float gravity = 0.0f;
        bool useFloor = false;
        float floorY = 0.0f;
        float rotation = 0.0f;      // radians
        float autoRotation = 0.0f;  // radians per 1/60 s
        std::shared_ptr<Settings> particleSettings;
        SpawnList childs;
        PLAYER_RECORD(Emitter)
    };

    // One timed entry of a sequence; component type 2 starts the emitter whose id componentId gives.
    class EffectSettings : public Record {
    public:
        std::string componentId;
        int32_t componentType = 0;
        float delay = 0.0f;
        std::shared_ptr<ComponentParams> componentParams;
        float scaleMin = 0.0f, scaleMax = 0.0f;
        float alphaMin = 0.0f, alphaMax = 0.0f;
        float rotationMin = 0.0f, rotationMax = 0.0f;
        int32_t blendMode = 0;
        int32_t tint = 0;
        float duration = 0.0f;
        std::string containerId;
        std::string triggerValue;
        PLAYER_RECORD(EffectSettings)
    };

    class Sequence : public BaseEffect {
    public:
        float delay = 0.0f;
        float scaleMin = 0.0f, scaleMax = 0.0f;
        std::vector<std::shared_ptr<EffectSettings>> effects;
        PLAYER_RECORD(Sequence)
    };

    std::string name;
    std::string spritesheetFilter;
    int32_t maxParticles = 0;
    bool useBlendModes = false;
    std::vector<std::shared_ptr<Emitter>> emitters;
    std::vector<std::shared_ptr<Sequence>> sequences;

    // The bundle of a JSON text; none for a text that is not JSON, not an object at the top, or holds a
    // value of the wrong kind anywhere (a text where a number belongs, a colour outside 0..2^32 − 1).
    static std::shared_ptr<BundleData> FromJsonText(std::string_view text);

    PLAYER_RECORD(BundleData)
};

}  // namespace player
