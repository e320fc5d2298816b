#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The JSON texts of the app's own particle effects, in the bundle and atlas formats a particle editor
// writes, with what the effects share written once.
namespace player::app {

// A one-off burst from a point: the particles fly out from a small circle, fade, shrink and turn from
// white to `tintEnd` (0xRRGGBB), drawn additively, all in canvas units and seconds.
struct SparkBurst {
    int id = 0;
    std::string name;
    float radius = 0;
    int countMin = 0, countMax = 0;
    std::string frame;  // the atlas frame every particle draws
    float durationMin = 0, durationMax = 0;
    float distanceMin = 0, distanceMax = 0;
    float alphaStartMin = 0, alphaStartMax = 0;
    float scaleStartMin = 0, scaleStartMax = 0, scaleEndMin = 0, scaleEndMax = 0;
    int32_t tintEnd = 0;
};

// The burst's emitter, as one entry of a bundle's "emitters".
std::string SparkBurstJson(const SparkBurst& burst);

// A bundle of the given emitters (their JSON texts, in order).
std::string ParticleBundleJson(const std::string& name, int maxParticles, const std::vector<std::string>& emitters);

// A frame of `frameSize` × `frameSize` at (x, y) of its sheet, pivot in its middle, neither rotated nor trimmed.
struct AtlasFrame {
    std::string name;
    int x = 0, y = 0;
};

// An atlas of square frames on one RGBA sheet named `image` of width × height.
std::string ParticleAtlasJson(const std::vector<AtlasFrame>& frames, int frameSize, const std::string& image, int width,
                              int height);

}  // namespace player::app
