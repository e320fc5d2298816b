/*
 * Writes particle effects as JSON by filling text templates. SparkBurstJson() gives one emitter
 * entry and ParticleBundleJson() wraps a list of such entries, while ParticleAtlasJson()
 * separately describes a sheet whose frame names an emitter can refer to. Strings go in unescaped,
 * so names must hold no quotes, backslashes or control characters, and numbers are written as
 * given, without a range check.
 */
#include "app/screens/ParticleJson.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "util/Numbers.h"

namespace player::app {

namespace {

// A placeholder without a value stays in the text as it is and breaks the JSON, so a new one here
// needs a new pair in SparkBurstJson(). 16777215 is 0xFFFFFF in decimal, since JSON has no hex
// numbers.
constexpr const char* kSparkBurst = R"({"id": $id, "name": "$name", "infinite": false, "duration": 0,
   "core": {"type": "circle", "params": {"radius": $radius, "radial": true}},
   "spawnCountMin": $countMin, "spawnCountMax": $countMax,
   "particleSettings": {
     "componentType": 0, "componentID": "$frame", "componentParams": {"anchorX": 0.5, "anchorY": 0.5},
     "durationMin": $durationMin, "durationMax": $durationMax, "blendMode": 1,
     "useMotion": true, "distanceMin": $distanceMin, "distanceMax": $distanceMax, "distanceEase": "easeOutQuad",
     "useAlpha": true, "alphaStartMin": $alphaStartMin, "alphaStartMax": $alphaStartMax, "alphaEndMin": 0.0, "alphaEndMax": 0.0,
     "alphaEase": "easeInQuad",
     "useScale": true, "uniformScale": true, "scaleStartMin": $scaleStartMin, "scaleStartMax": $scaleStartMax,
     "scaleEndMin": $scaleEndMin, "scaleEndMax": $scaleEndMax,
     "useTint": true, "tintStart": 16777215, "tintEnd": $tintEnd, "tintEase": "linear"}})";

constexpr const char* kAtlasFrame = R"("$name": {"frame": {"x": $x, "y": $y, "w": $size, "h": $size}, "rotated": false, "trimmed": false,
   "spriteSourceSize": {"x": 0, "y": 0, "w": $size, "h": $size}, "sourceSize": {"w": $size, "h": $size},
   "pivot": {"x": 0.5, "y": 0.5}})";

// Starts by closing the "frames" object that ParticleAtlasJson() opens; its last two braces close
// "meta" and the whole text.
constexpr const char* kAtlasMeta = R"(
 },
 "meta": {"image": "$image", "format": "RGBA8888", "size": {"w": $width, "h": $height}, "scale": "1"}})";

// The text with each "$name" replaced by its value; the longest name that matches is taken.
std::string Filled(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const std::pair<std::string_view, std::string>* match = nullptr;
        if (text[i] == '$')
            for (const auto& value : values)
                if (text.substr(i + 1).starts_with(value.first) && (!match || value.first.size() > match->first.size()))
                    match = &value;
        // A "$" that starts no known name is copied as an ordinary character.
        if (!match) {
            out += text[i++];
            continue;
        }
        // The value goes straight to the output and the scan moves on past the name, so a "$"
        // inside a value is not expanded again. With x = 64, "$x," becomes "64," and i skips 2
        // characters for the name.
        out += match->second;
        i += 1 + match->first.size();
    }
    return out;
}

}  // namespace

std::string SparkBurstJson(const SparkBurst& b) {
    return Filled(kSparkBurst, {{"id", FormatInt(b.id)},
                                {"name", b.name},
                                {"radius", FormatFloat(b.radius)},
                                {"countMin", FormatInt(b.countMin)},
                                {"countMax", FormatInt(b.countMax)},
                                {"frame", b.frame},
                                {"durationMin", FormatFloat(b.durationMin)},
                                {"durationMax", FormatFloat(b.durationMax)},
                                {"distanceMin", FormatFloat(b.distanceMin)},
                                {"distanceMax", FormatFloat(b.distanceMax)},
                                {"alphaStartMin", FormatFloat(b.alphaStartMin)},
                                {"alphaStartMax", FormatFloat(b.alphaStartMax)},
                                {"scaleStartMin", FormatFloat(b.scaleStartMin)},
                                {"scaleStartMax", FormatFloat(b.scaleStartMax)},
                                {"scaleEndMin", FormatFloat(b.scaleEndMin)},
                                {"scaleEndMax", FormatFloat(b.scaleEndMax)},
                                {"tintEnd", FormatInt(b.tintEnd)}});
}

std::string ParticleBundleJson(const std::string& name, int maxParticles, const std::vector<std::string>& emitters) {
    std::string text = R"({"name": ")" + name + R"(", "maxParticles": )" + FormatInt(maxParticles) +
                       R"(, "useBlendModes": true, "emitters": [)";
    // The separator goes before each entry but the first, so no comma trails; an empty list still
    // gives a valid empty array.
    for (size_t i = 0; i < emitters.size(); ++i) text += (i ? ",\n  " : "\n  ") + emitters[i];
    return text + "\n]}";
}

// Frames are not checked against the sheet: one of size 64 at x = 64 needs a width of at least
// 128. Names become the keys of a JSON object, so each should occur once.
std::string ParticleAtlasJson(const std::vector<AtlasFrame>& frames, int frameSize, const std::string& image, int width,
                              int height) {
    std::string text = R"({"frames": {)";
    for (size_t i = 0; i < frames.size(); ++i)
        text += (i ? ",\n  " : "\n  ") + Filled(kAtlasFrame, {{"name", frames[i].name},
                                                              {"x", FormatInt(frames[i].x)},
                                                              {"y", FormatInt(frames[i].y)},
                                                              {"size", FormatInt(frameSize)}});
    return text + Filled(kAtlasMeta, {{"image", image}, {"width", FormatInt(width)}, {"height", FormatInt(height)}});
}

}  // namespace player::app
