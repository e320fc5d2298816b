// The particle simulation with a random source of chosen words (the lowest word gives a draw's minimum, the
// highest its maximum): batches and their lateness, shapes, motion, the colour, alpha and scale phases, the
// spawn events, sequences, sprites, the limits that keep content from hanging or exhausting the player, and
// determinism under a seed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "particles/EffectSequence.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleSimulation.h"
#include "particles/ParticleFixture.h"

namespace particletest {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kFrame = 0.0166666f;  // k = 1 in the particles' frame step

// With an interval of 0.03 and a step of 0.1, the batch due at 0 is 0.1 late and ends the frame at
// age 0.2; the one due at 0.03 ends at 0.17. The next is due at 0.12, after this step, so it has
// to stay pending.
TEST_F(SimulationTest, TheFirstBatchComesInTheFirstStepAndEveryBatchCarriesItsLateness) {
    auto e = Emitter(1);
    e->spawnFrequencyMin = e->spawnFrequencyMax = 0.03f;
    auto& sim = Run(Bundle({e}));
    // Building the simulation starts the effects but emits nothing; births wait for the first
    // Update.
    EXPECT_TRUE(sim.particles().empty());
    sim.Update(0.1f);
    // Batches were due at 0, 0.03, 0.06 and 0.09; each particle has lived its lateness, then the frame.
    ASSERT_EQ(sim.particles().size(), 4u);
    // The due time is summed in the same small steps as the intervals, so it can also be compared
    // with the emitter's next due time after the loop.
    float next = 0;
    for (const Particle& p : sim.particles()) {
        EXPECT_FLOAT_EQ(p.age, (0.1f - next) + 0.1f);
        next += 0.03f;
    }
    // The effect list holds a base type that emitters and sequences share, so the emitter's own
    // members need a cast, and the cast gives null for another kind.
    auto* emitter = dynamic_cast<ParticleEmitter*>(sim.effects().at(0).get());
    ASSERT_TRUE(emitter);
    EXPECT_FLOAT_EQ(emitter->nextSpawnTime(), next);
}

// The maximum is exclusive: 1..3 gives 1 for the lowest word and 2 for the highest. An empty or
// reversed range falls back to the minimum, so 3..3 gives 3 and 5..2 gives 5.
TEST_F(SimulationTest, BatchSizesNeverReachTheMaximum) {
    const struct {
        int32_t min, max;
        uint32_t word;
        size_t size;
    } cases[] = {{1, 3, kLo, 1}, {1, 3, kHi, 2}, {3, 3, kHi, 3}, {5, 2, kHi, 5}};
    for (const auto& c : cases) {
        auto e = Emitter(1);
        e->spawnCountMin = c.min, e->spawnCountMax = c.max;
        words.fallback = c.word;
        auto& sim = Run(Bundle({e}));
        sim.Update(0.1f);
        EXPECT_EQ(sim.particles().size(), c.size) << c.min << ".." << c.max;
    }
}

// The first batch is due at time 0, inside the duration of 0.0005, and no later one follows. The
// particle is kept by the simulation and not by its emitter, which is why it is still there after
// the emitter has been dropped.
TEST_F(SimulationTest, AShortEmitterEmitsOneBatchAndFinishesInItsFirstStep) {
    auto e = Emitter(1);
    e->infinite = false;
    e->duration = 0.0005f;
    auto& sim = Run(Bundle({e}));
    sim.Update(0.1f);
    EXPECT_EQ(sim.particles().size(), 1u);
    EXPECT_TRUE(sim.effects().empty()) << "finished and dropped at the end of the frame";
    sim.Update(0.1f);
    EXPECT_EQ(sim.particles().size(), 1u);
}

// What the shape tests compare for one particle: its position, and its rotation in radians.
struct Placed {
    float x, y, rotation;
};

class Shapes : public SimulationTest {
protected:
    // Runs one emitter and copies out where its batch was born. Equal minimum and maximum fix the
    // count whatever the random word is, and the step of 0.01 is meant to let just the first batch
    // appear. The callback edits the core's parameters before the bundle is built. The values are
    // copies, so they stay valid when the next call runs another simulation.
    std::vector<Placed> FirstBatch(const std::string& shape, int32_t count, float turn,
                                   std::function<void(BundleData::Params&)> params) {
        auto e = Emitter(1, shape);
        e->spawnCountMin = e->spawnCountMax = count;
        e->rotation = turn;
        params(*e->core->params);
        auto& sim = Run(Bundle({e}));
        sim.Update(0.01f);
        std::vector<Placed> out;
        for (const Particle& p : sim.particles()) out.push_back({p.position.x, p.position.y, p.rotation});
        return out;
    }
    // The size is asserted first because the loop indexes both lists. A failed assertion leaves
    // this helper alone and the test goes on, so the label is what tells the calls apart.
    static void ExpectPlaced(const std::vector<Placed>& got, const std::vector<Placed>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << what << " #" << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << what << " #" << i;
            EXPECT_NEAR(got[i].rotation, want[i].rotation, 1e-5f) << what << " #" << i;
        }
    }
    // The angle serves twice, as the place on the circle and as the rotation, because a radial
    // particle faces away from the centre.
    static Placed OnCircle(float angle, float radius) { return {std::cos(angle) * radius, std::sin(angle) * radius, angle}; }
};

TEST_F(Shapes, UniformRingsSpreadTheBatchOverTheFullCircleOrBothEndsOfTheArc) {
    auto ring = [](float angle) {
        return [angle](BundleData::Params& p) { p.radius = 10, p.angle = angle, p.uniform = true, p.radial = true; };
    };
    // Rotations are compared as they are, without reduction to one turn, so the first particle of
    // the full circle must report 2π and not 0.
    const float full = 2 * kPi;
    ExpectPlaced(FirstBatch("ring", 4, 0, ring(full)),
                 {OnCircle(full, 10), OnCircle(full + kPi / 2, 10), OnCircle(full + kPi, 10), OnCircle(full + 3 * kPi / 2, 10)},
                 "full circle, starting at the angle");
    // An arc is centred on the emitter's direction and both of its ends are occupied: four
    // particles over 1 rad stand 1/3 apart, at −1/2, −1/6, 1/6 and 1/2. On the full circle the
    // step is a quarter turn instead, since both ends would be the same place.
    ExpectPlaced(FirstBatch("ring", 4, 0, ring(1)),
                 {OnCircle(-0.5f, 10), OnCircle(-1.0f / 6, 10), OnCircle(1.0f / 6, 10), OnCircle(0.5f, 10)}, "an arc of 1 rad");
    // A single particle leaves no gaps to divide the arc by; it has to land on the start of the
    // arc, at −0.5.
    ExpectPlaced(FirstBatch("ring", 1, 0, ring(1)), {OnCircle(-0.5f, 10)}, "one particle on an arc");
    // Turned with the emitter; not radial: the particle points the emitter's way.
    words.fallback = kHi;
    // The highest word draws the arc's end, 0.5, and the emitter's turn of 0.25 brings the place
    // to 0.75. The rotation stays at 0.25 because radial is off.
    ExpectPlaced(FirstBatch("ring", 1, 0.25f, [](BundleData::Params& p) { p.radius = 10, p.angle = 1; }),
                 {{std::cos(0.75f) * 10, std::sin(0.75f) * 10, 0.25f}}, "a random place on the arc (the highest word)");
}

TEST_F(Shapes, CirclesAndBoxes) {
    auto circle = [](float radius, float angle) {
        return [=](BundleData::Params& p) { p.radius = radius, p.angle = angle, p.radial = true; };
    };
    words.fallback = kHi;
    // Angle about 0: all round, from −π to π; the distance uniform up to the radius.
    ExpectPlaced(FirstBatch("circle", 1, 0, circle(5, 0)), {{-5, std::sin(kPi) * 5, kPi}}, "the highest angle and distance");
    // The expected place is exactly the emitter: an offset of 0.001 would exceed the tolerance of
    // 0.0001 and fail. The direction is still drawn, so the rotation is π although there is no
    // distance.
    ExpectPlaced(FirstBatch("circle", 2, 0, circle(0.001f, 0)), {{0, 0, kPi}, {0, 0, kPi}}, "no radius: at the emitter");
    words.fallback = kLo;
    // An angle of 1 spans −0.5 to 0.5. The lowest distance puts the particle at the centre, yet it
    // keeps the drawn direction of −0.5 as its rotation.
    ExpectPlaced(FirstBatch("circle", 1, 0, circle(5, 1)), {{0, 0, -0.5f}}, "within the angle, the lowest distance");
    // Full extents: a 10 × 4 box reaches ±5, ±2; turned with the emitter.
    auto box = [](BundleData::Params& p) { p.width = 10, p.height = 4, p.radial = true; };
    // In a box, radial means facing from the centre toward the drawn place, hence the arctangent
    // of the corner (−5, −2).
    ExpectPlaced(FirstBatch("box", 1, 0, box), {{-5, -2, std::atan2(-2.0f, -5.0f)}}, "the lowest corner");
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // The corner is rotated as a vector: x becomes −5c + 2s and y becomes −5s − 2c. The same turn
    // of 0.5 is added to the facing angle.
    ExpectPlaced(FirstBatch("box", 1, 0.5f, box), {{-5 * c + 2 * s, -5 * s - 2 * c, 0.5f + std::atan2(-2.0f, -5.0f)}},
                 "turned by 0.5");
    // For a core name the emitter does not know, width, height and radial have no effect, and the
    // particle takes the emitter's own rotation.
    ExpectPlaced(FirstBatch("cloud", 1, 0.5f, box), {{0, 0, 0.5f}}, "an unknown core: a point at the emitter");
}

// A step moves the particle by its present speed and then adds gravity. The first frame holds two
// steps, the lateness and the frame itself: the first leaves y at 0 with speed 0.5, the second
// gives y 0.5 and speed 1. The next frames reach 1.5 and 3. With a floor at 2, the 3 is set back
// to 2 and the speed of 2 becomes −1, so the following height is 1.
TEST_F(SimulationTest, GravityFloorAndBounce) {
    struct Case {
        const char* what;
        bool useFloor;
        float floorY;
        bool stopOnBounce;
        std::vector<float> heights;  // after each frame; NaN once the particle is gone
        int bounces;
    };
    // NaN marks the frames in which no particle may be left. It is unequal even to itself, so the
    // loop has to test for it with isnan.
    const float gone = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"no floor", false, 2, false, {0.5f, 1.5f, 3.0f, 5.0f}, 0},
        {"a floor at 0 never bounces", true, 0, false, {0.5f, 1.5f, 3.0f, 5.0f}, 0},
        {"bounces off the floor at 2", true, 2, false, {0.5f, 1.5f, 2.0f, 1.0f}, 1},
        {"stops at the bounce", true, 2, true, {0.5f, 1.5f, gone, gone}, 1},
    };
    for (const Case& c : cases) {
        auto e = Emitter(1);
        // An interval of 100 seconds keeps the run to one particle, so the indexing below is
        // unambiguous.
        e->spawnFrequencyMin = e->spawnFrequencyMax = 100;
        e->useGravity = true, e->gravity = 0.5f;
        e->useFloor = c.useFloor, e->floorY = c.floorY;
        auto& s = *e->particleSettings;
        s.bounceFacMin = s.bounceFacMax = 0.5f;
        s.frictionMin = s.frictionMax = 0.25f;
        s.stopOnBounce = c.stopOnBounce;
        s.useSpawns = true;
        // Each bounce asks for emitter 9, so the number of those emitters counts the bounces. In
        // the stopping case the count is still 1: the bounce request runs even though the bounce
        // ends the particle.
        s.spawn->onBounce = {Request(0, 9)};
        auto& sim = Run(Bundle({e, Marker(9)}));
        for (size_t frame = 0; frame < c.heights.size(); ++frame) {
            sim.Update(kFrame);  // one frame of 1/60 s: the velocity steps by the gravity
            if (std::isnan(c.heights[frame])) {
                EXPECT_TRUE(sim.particles().empty()) << c.what << ", frame " << frame;
                continue;
            }
            ASSERT_EQ(sim.particles().size(), 1u) << c.what;
            const Particle& p = sim.particles()[0];
            EXPECT_FLOAT_EQ(p.position.y, c.heights[frame]) << c.what << ", frame " << frame;
            EXPECT_EQ(p.position.x, 0) << "from rest, only vertically";
        }
        EXPECT_EQ(CountEmitters(sim, 9), c.bounces) << c.what;
    }
    // At the bounce the vertical speed turns and keeps the bounce factor, the horizontal keeps 1 − friction.
    auto e = Emitter(1);
    e->spawnFrequencyMin = e->spawnFrequencyMax = 100;
    e->useGravity = true, e->gravity = 0.5f, e->useFloor = true, e->floorY = 2;
    e->particleSettings->useMotion = true;
    e->particleSettings->moveSpeedMin = e->particleSettings->moveSpeedMax = 1;
    e->particleSettings->bounceFacMin = e->particleSettings->bounceFacMax = 0.5f;
    e->particleSettings->frictionMin = e->particleSettings->frictionMax = 0.25f;
    e->rotation = kPi / 2;  // straight up at 1 per frame
    auto& sim = Run(Bundle({e}));
    sim.Update(kFrame);  // y 1 (speed 1.5), then 2.5: on the floor, at speed 2 before the bounce
    const Particle& p = sim.particles().at(0);
    EXPECT_FLOAT_EQ(p.position.y, 2);
    EXPECT_FLOAT_EQ(p.motion.y, -(2.0f * 0.5f));
    // In float, cos(kPi / 2) is not zero but about −4.4e-8. The comparison is relative to the size
    // of the value, so the factor 0.75 is really checked despite the tiny number.
    EXPECT_FLOAT_EQ(p.motion.x, std::cos(kPi / 2) * 0.75f);
}

// The distance of 100 is scaled by 0.64. At age 1 of 2 the particle is at 100 × 0.5 × 0.64 = 32,
// and at the end it is at 64.
TEST_F(SimulationTest, WithoutGravityAParticleTravelsSixtyFourHundredthsOfItsDistance) {
    auto e = Emitter(1);
    e->spawnFrequencyMin = e->spawnFrequencyMax = 100;
    auto& s = *e->particleSettings;
    s.useMotion = true;
    s.distanceMin = s.distanceMax = 100;
    s.durationMin = s.durationMax = 2;
    auto& sim = Run(Bundle({e}));
    sim.Update(0.5f);  // age 1: half way along the linear travel
    EXPECT_FLOAT_EQ(sim.particles().at(0).position.x, 32);
    // The age now equals the lifetime exactly, and the particle must still be in the list with its
    // final position.
    sim.Update(1.0f);  // age 2: the end
    EXPECT_FLOAT_EQ(sim.particles().at(0).position.x, 64);
    EXPECT_FLOAT_EQ(sim.particles().at(0).position.y, 0);
}

// With a life of 2 and factors of 0.5, the fade-in and the scale-in take 1 second, and the main
// curves share the remaining second. Age 1.5 is therefore half way through the second phase: alpha
// 0.8 − 0.6 × 0.5 = 0.5 and scale 2.5.
TEST_F(SimulationTest, FadeInThenAlphaAndScaleInThenScale) {
    auto e = Emitter(1);
    e->spawnFrequencyMin = e->spawnFrequencyMax = 100;
    auto& s = *e->particleSettings;
    s.durationMin = s.durationMax = 2;
    s.useAlpha = s.fadeIn = true;
    s.fadeInDurationFac = 0.5f;
    s.alphaStartMin = s.alphaStartMax = 0.8f;
    s.alphaEndMin = s.alphaEndMax = 0.2f;  // alphaEase and fadeInEase empty: linear, then easeInSine
    s.useScale = s.scaleIn = s.uniformScale = true;
    s.scaleInDurationFac = 0.5f;
    s.scaleStartMin = s.scaleStartMax = 2;
    s.scaleEndMin = s.scaleEndMax = 3;
    auto sine = ParticleEasing::ByName("easeInSine");
    const struct {
        float age, alpha, scale;
    } steps[] = {
        {0.5f, sine(0.5f, 0, 0.8f, 1), sine(0.5f, 0, 2, 1)},
        {1.0f, 0.8f, 2.0f},                 // the fade-in and the scale-in end at their start values
        {1.5f, 0.8f - 0.6f * 0.5f, 2.5f},  // then linear toward the end values
        {2.0f, 0.8f - 0.6f, 3.0f},
    };
    auto& sim = Run(Bundle({e}));
    sim.Update(0.25f);  // lateness 0.25, then 0.25
    // The particle is fetched again in each round because the Update at the end of the loop may
    // change the list and leave an older reference invalid.
    for (const auto& step : steps) {
        const Particle& p = sim.particles().at(0);
        EXPECT_FLOAT_EQ(p.age, step.age);
        EXPECT_NEAR(p.colour.a, step.alpha, 1e-6f) << "age " << step.age;
        EXPECT_NEAR(p.scale.x, step.scale, 1e-6f) << "age " << step.age;
        // Uniform scaling has to give both axes the very same value, so this is exact equality and
        // not a tolerance.
        EXPECT_EQ(p.scale.y, p.scale.x);
        sim.Update(0.5f);
    }
    // A fade-in of the whole life ends at the start alpha.
    s.fadeInDurationFac = 1;
    auto& whole = Run(Bundle({e}));
    whole.Update(0.5f);
    whole.Update(0.99f);  // age 1.99 of 2
    EXPECT_FLOAT_EQ(whole.particles().at(0).colour.a, sine(1.99f, 0, 0.8f, 2));
    EXPECT_NEAR(whole.particles().at(0).colour.a, 0.8f, 0.01f);
}

// The curve runs past 1 at age 0.7. The tint's progress is limited to 1, so the colour is exactly
// the end colour, while alpha takes the overshoot unchanged.
TEST_F(SimulationTest, TheTintFollowsItsCurveClampedWhileAlphaIsNot) {
    auto e = Emitter(1);
    e->spawnFrequencyMin = e->spawnFrequencyMax = 100;
    auto& s = *e->particleSettings;
    s.durationMin = s.durationMax = 1;
    s.useTint = true;
    s.tintStart = 0x000000, s.tintEnd = 0xFF8000;
    s.tintEase = "easeOutBack";  // overshoots 1 before it settles
    s.useAlpha = true;
    s.alphaStartMin = s.alphaStartMax = 0, s.alphaEndMin = s.alphaEndMax = 1;
    s.alphaEase = "easeOutBack";
    auto& sim = Run(Bundle({e}));
    sim.Update(0.35f);  // age 0.7
    const Particle& p = sim.particles().at(0);
    // This guards the test itself: if the curve did not exceed 1 at this age, the checks below
    // would not show any clamping.
    ASSERT_GT(ParticleEasing::ByName("easeOutBack")(0.7f, 0, 1, 1), 1.0f);
    EXPECT_EQ(p.colour.r, 1.0f);
    // Green shows where the limit applies. Its end value is 128/255, so limiting just the finished
    // channel to 1 would let it overshoot that value unnoticed.
    EXPECT_EQ(p.colour.g, 128.0f / 255.0f);
    EXPECT_EQ(p.colour.b, 0.0f);
    EXPECT_GT(p.colour.a, 1.0f) << "alpha is not clamped";
    EXPECT_FLOAT_EQ(p.colour.a, ParticleEasing::ByName("easeOutBack")(0.7f, 0, 1, 1));
}

// The highest word draws a start of π, a speed of 0.2 and the reversed direction. Two steps then
// give π − 0.4.
TEST_F(SimulationTest, RotationDrawsAndAlignment) {
    auto e = Emitter(1);
    e->spawnFrequencyMin = e->spawnFrequencyMax = 100;
    auto& s = *e->particleSettings;
    s.useRotation = true, s.randomStartRotation = true, s.randomRotationDirection = true;
    s.rotationSpeedMin = 0.1f, s.rotationSpeedMax = 0.2f;
    words.fallback = kHi;
    auto& sim = Run(Bundle({e}));
    sim.Update(kFrame);  // lateness and frame: two steps of k = 1, turned the other way (R(−1, 1) > 0)
    EXPECT_FLOAT_EQ(sim.particles().at(0).rotation, kPi - 0.2f - 0.2f);
    s.align = true;  // alignment keeps the start rotation the shape gave
    // With alignment on, the random start of π is not used: the shape gave 0, and the two steps
    // alone lead to −0.4. The turning itself goes on.
    auto& aligned = Run(Bundle({e}));
    aligned.Update(kFrame);
    EXPECT_FLOAT_EQ(aligned.particles().at(0).rotation, -0.4f);
}

// The event depends on age and not on a share of the lifetime. With a life of 0.5, a rule of half
// the life would have started emitter 9 by the first check, at age 0.5, where zero is expected.
// The age has to pass 0.5, and a particle whose life ends there starts nothing.
TEST_F(SimulationTest, HalfwaySpawnsRunOnceAfterHalfASecondOfAge) {
    for (float lifetime : {2.0f, 0.5f}) {
        auto e = Emitter(1);
        e->spawnFrequencyMin = e->spawnFrequencyMax = 100;
        e->particleSettings->durationMin = e->particleSettings->durationMax = lifetime;
        e->particleSettings->useSpawns = true;
        e->particleSettings->spawn->onHalfway = {Request(0, 9)};
        auto& sim = Run(Bundle({e, Marker(9)}));
        sim.Update(0.25f);  // age 0.5: not yet
        EXPECT_EQ(CountEmitters(sim, 9), 0);
        sim.Update(0.25f);
        // The age is now 1.0, two updates past the threshold check, so a request that ran in both
        // of them would be counted twice.
        sim.Update(0.25f);
        EXPECT_EQ(CountEmitters(sim, 9), lifetime > 0.5f ? 1 : 0) << "lifetime " << lifetime;
    }
}

TEST_F(SimulationTest, SpawnEventsStartEffectsWhereTheParticleIs) {
    // Born at (−5, −2): its start spawns a sequence there, which starts emitter 9 in the same effect pass.
    auto e = Emitter(1);
    e->spawnFrequencyMin = e->spawnFrequencyMax = 100;
    e->core->params->width = 10, e->core->params->height = 4;
    auto& s = *e->particleSettings;
    s.useSpawns = true;
    s.spawn->onStart = {Request(1, 5)};
    s.spawn->onComplete = {Request(0, 8)};
    // The batch due at 0 is 0.1 late in a step of 0.1, longer than this life of 0.05. Start and
    // completion therefore both fall in one Update, and both sets of requests must still run.
    s.durationMin = s.durationMax = 0.05f;  // dies in its first advance, by its lateness
    auto& sim = Run(Bundle({e, Marker(8), Marker(9)}, {Sequence(5, {Entry("9", 0)})}));
    sim.Update(0.1f);
    EXPECT_TRUE(sim.particles().empty()) << "dead in the effect pass, dropped at the end of the frame";
    ASSERT_EQ(CountEmitters(sim, 9), 1);
    ASSERT_EQ(CountEmitters(sim, 8), 1) << "the completion spawns ran once";
    for (const auto& effect : sim.effects()) {
        auto* emitter = dynamic_cast<ParticleEmitter*>(effect.get());
        // The cast is null for a sequence, and emitter 1 is the source at the origin; just the
        // effects started by the particle are checked for its place.
        if (!emitter || emitter->data().id == 1) continue;
        EXPECT_EQ(effect->position.x, -5) << emitter->data().id;
        EXPECT_EQ(effect->position.y, -2) << emitter->data().id;
    }
    // Requests of other types start nothing.
    EXPECT_EQ(sim.Spawn(*Request(2, 9)), nullptr);
    EXPECT_EQ(sim.Spawn(*Request(-1, 9)), nullptr);
    // Type 0 with the same id starts an effect, which shows that the two null results above come
    // from the type and not from a missing emitter.
    EXPECT_NE(sim.Spawn(*Request(0, 9)), nullptr);
}

// A child takes its particle's position and, where the request asks for it, the rotation. When the
// particle's life ends, its child ends in the same update.
TEST_F(SimulationTest, ChildrenFollowTheirParticleAndFinishWithIt) {
    auto e = Emitter(1);
    e->spawnFrequencyMin = e->spawnFrequencyMax = 100;
    auto& s = *e->particleSettings;
    s.useChilds = s.useMotion = true;
    s.distanceMin = s.distanceMax = 100;
    s.durationMin = s.durationMax = 1;
    s.childs = {Request(0, 9, true), Request(0, 77)};  // 77 names nothing and is skipped
    e->rotation = 0.3f;
    auto& sim = Run(Bundle({e, Marker(9)}));
    sim.Update(0.25f);
    ASSERT_EQ(sim.particles().size(), 1u);
    const Particle& p = sim.particles()[0];
    // Two children were requested, but the one with an unknown id leaves no null entry behind.
    ASSERT_EQ(p.children.size(), 1u);
    EXPECT_EQ(p.children[0]->position, p.position);
    EXPECT_EQ(p.children[0]->rotation, p.rotation);
    // The age goes from 0.5 to 1.5, past the life of 1.
    sim.Update(1.0f);
    EXPECT_TRUE(sim.particles().empty());
    EXPECT_EQ(CountEmitters(sim, 9), 0) << "finished with its particle";
}

// Entries are handled in list order, one in a step. In the first case the entry due at 0.2 waits
// behind the one due at 0.5, so nothing starts until step five, and the other follows in step six.
// An entry that is passed over still uses up its step: four of them delay " +9 " to the fifth.
// 4294967305 is 2^32 + 9 and would turn into 9 if it wrapped.
TEST_F(SimulationTest, SequencesHandleOneDueEntryPerStep) {
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<BundleData::EffectSettings>> entries;
        std::vector<int> started;  // markers 9 after each step of 0.1 s
    };
    const Case cases[] = {
        {"entry delays count from the start", {Entry("9", 0.5f), Entry("9", 0.2f)}, {0, 0, 0, 0, 1, 2, 2}},
        {"three due at once: one per step", {Entry("9", 0), Entry("9", 0), Entry("9", 0)}, {1, 2, 3, 3}},
        {"other kinds and texts are passed over",
         {Entry("9", 0, 0), Entry("9", 0, 1), Entry("nine", 0), Entry("", 0), Entry(" +9 ", 0)},
         {0, 0, 0, 0, 1, 1}},
        {"an id beyond 32 bits never wraps", {Entry("4294967305", 0), Entry("77", 0), Entry("-0009", 0)}, {0, 0, 0}},
        {"no entries: finished at once", {}, {0}},
    };
    for (const Case& c : cases) {
        auto root = Marker(1);
        // The sequence is started as a child of the root emitter, which happens while the
        // simulation is built, so it is already there for the first Update.
        root->childs = {Request(1, 5)};
        auto& sim = Run(Bundle({root, Marker(9)}, {Sequence(5, c.entries)}));
        for (size_t step = 0; step < c.started.size(); ++step) {
            sim.Update(0.1f);
            EXPECT_EQ(CountEmitters(sim, 9), c.started[step]) << c.what << ", step " << step;
        }
        bool sequenceLeft = false;
        for (const auto& effect : sim.effects()) sequenceLeft |= dynamic_cast<EffectSequence*>(effect.get()) != nullptr;
        EXPECT_FALSE(sequenceLeft) << c.what << ": done and dropped";
    }
    // Both ends of the signed 32-bit range are accepted, and blanks around the number are allowed.
    // One past the end, or anything but blanks after the number, gives no value.
    EXPECT_EQ(EffectSequence::ParseComponentId("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(EffectSequence::ParseComponentId("\t2147483647\n"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(EffectSequence::ParseComponentId("2147483648"), std::nullopt);
    EXPECT_EQ(EffectSequence::ParseComponentId("1 2"), std::nullopt);
}

TEST_F(SimulationTest, SequencesPlaceAndTurnWhatTheyStart) {
    auto entry = Entry("9", 0);
    entry->rotationMin = 0.5f, entry->rotationMax = 1.5f;
    auto root = Marker(1);
    root->childs = {Request(1, 5)};
    auto& sim = Run(Bundle({root, Marker(9)}, {Sequence(5, {entry})}));
    // The sequence exists before the first Update, so it can be moved and turned here. What it
    // starts later has to take over this place.
    for (const auto& effect : sim.effects()) effect->position = {3, 4}, effect->rotation = 0.25f;
    // The word is changed after the simulation is built and before the entry is handled, so the
    // entry's rotation is drawn at its maximum of 1.5 and added to the sequence's 0.25.
    words.fallback = kHi;
    sim.Update(0.1f);
    for (const auto& effect : sim.effects()) {
        auto* emitter = dynamic_cast<ParticleEmitter*>(effect.get());
        if (!emitter || emitter->data().id != 9) continue;
        EXPECT_EQ(effect->position, (platform::Vector2{3, 4}));
        EXPECT_FLOAT_EQ(effect->rotation, 0.25f + 1.5f);
    }
    // Without this count the loop above would pass even if emitter 9 had not been started.
    EXPECT_EQ(CountEmitters(sim, 9), 1);
}

TEST_F(SimulationTest, SpritesComeFromTheAtlasByKey) {
    // A frame animation takes the frames "mc_spin_…" in the text order of their keys: _1, _10, _2.
    auto e = Emitter(1);
    e->particleSettings->componentType = 1;
    e->particleSettings->componentID = "spin";
    e->particleSettings->componentParams = std::make_shared<BundleData::ComponentParams>();
    e->particleSettings->componentParams->animationSpeedMin = e->particleSettings->componentParams->animationSpeedMax = 0.1f;
    e->particleSettings->componentParams->loop = true;
    auto& sim = Run(Bundle({e}));
    sim.Update(0.01f);
    ASSERT_EQ(sim.particles().size(), 1u);
    auto sprite = sim.particles()[0].visual;
    ASSERT_TRUE(sprite);
    // The flag starts as true so that the check for false below proves that AtlasRect writes it.
    bool rotated = true;
    std::vector<float> xs;
    // The z component differs between the three frames and so identifies them. At 0.1 seconds a
    // frame, ages 0, 0.15 and 0.25 show the first, second and third, and 0.35 is past the end at
    // 0.3 and loops to the first.
    for (float age : {0.0f, 0.15f, 0.25f, 0.35f}) xs.push_back(sprite->AtlasRect(age, rotated).z);
    EXPECT_EQ(xs, (std::vector<float>{10, 20, 30, 10}));
    EXPECT_FALSE(rotated);

    // A sprite the atlas lacks, an unknown component type and an emitter id the bundle lacks: nothing drawn.
    for (auto change : std::vector<std::function<void(BundleData::Settings&)>>{
             [](BundleData::Settings& s) { s.componentID = "missing"; },
             [](BundleData::Settings& s) { s.componentType = 1, s.componentID = "missing"; },
             [](BundleData::Settings& s) { s.componentType = 2; }}) {
        // Each change is made to a fresh emitter, so one broken setting can't hide the effect of
        // the next.
        auto plain = Emitter(1);
        change(*plain->particleSettings);
        auto& none = Run(Bundle({plain}));
        none.Update(0.5f);
        EXPECT_TRUE(none.particles().empty());
        EXPECT_EQ(none.effects().size(), 1u) << "the emitter is there, emitting nothing";
    }
    // The run asks for emitter 42, which the bundle does not hold: the simulation is still usable
    // but has no effects.
    auto& empty = Run(Bundle({Emitter(1)}), 42);
    empty.Update(0.5f);
    EXPECT_TRUE(empty.effects().empty());
    EXPECT_TRUE(empty.particles().empty());
}

TEST_F(SimulationTest, ContentCannotHangOrExhaustTheSimulation) {
    // A spawn interval of zero, below zero or not a number counts as a millisecond.
    for (float interval : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        auto e = Emitter(1);
        e->spawnFrequencyMin = e->spawnFrequencyMax = interval;
        auto& sim = Run(Bundle({e}));
        sim.Update(0.1f);
        EXPECT_NEAR(static_cast<double>(sim.particles().size()), 100.0, 1.0) << "interval " << interval;
    }
    // Far more births than the limit: the rest is dropped, said once.
    auto many = Emitter(1);
    // The count range gives 150000 in one batch, so the limit of 100000 is already passed inside
    // the first batch.
    many->spawnCountMin = 150000, many->spawnCountMax = 150001;
    many->spawnFrequencyMin = many->spawnFrequencyMax = 0.01f;
    auto& crowd = Run(Bundle({many}));
    crowd.Update(0.05f);
    EXPECT_EQ(crowd.particles().size(), ParticleSimulation::kMaxParticles);
    // The second update tries to add births again; the exact list of warnings below shows that the
    // message is not repeated.
    crowd.Update(0.05f);
    EXPECT_EQ(crowd.particles().size(), ParticleSimulation::kMaxParticles);
    EXPECT_EQ(log.Lines(platform::LogLevel::Warning),
              std::vector<std::string>{"Particle effect: more than 100000 live particles; further births are dropped"});
    log.Clear();
    // Emitters that are their own children: nesting is cut short, said once, and the frame goes on.
    auto self = Marker(1);
    // Two children a level double the effects each time, so the limit on their total is reached
    // well before the tree is complete at the nesting limit.
    self->childs = {Request(0, 1), Request(0, 1)};
    auto& nest = Run(Bundle({self}));
    nest.Update(0.1f);
    EXPECT_LE(nest.effects().size(), ParticleSimulation::kMaxEffects);
    EXPECT_GT(nest.effects().size(), 1000u);
    auto lines = log.Lines(platform::LogLevel::Warning);
    // The message is counted instead of comparing the whole list, because the nesting limit may
    // add a warning of its own here.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Particle effect: more than 10000 live effects; further ones are not started"), 1);
    log.Clear();
    auto chain = Marker(1);
    chain->childs = {Request(0, 1)};
    auto& deep = Run(Bundle({chain}));
    // With one child a level there is one effect for each depth, so the number of effects equals
    // the nesting limit. It is checked before any Update, since children are started during
    // construction.
    EXPECT_EQ(deep.effects().size(), static_cast<size_t>(ParticleSimulation::kMaxSpawnDepth));
    EXPECT_EQ(log.Lines(platform::LogLevel::Warning),
              std::vector<std::string>{"Particle effect: child effects nest deeper than 32 levels; the deeper ones are not started"});
    // Particles that start their own emitter again in the same pass end at the limits too.
    auto echo = Emitter(1);
    echo->particleSettings->useSpawns = true;
    // Here the loop goes through particles: a new emitter emits in the same pass and its particle
    // asks for the emitter again. What is tested is that the update returns within the limit on
    // effects.
    echo->particleSettings->spawn->onStart = {Request(0, 1)};
    auto& loop = Run(Bundle({echo}));
    loop.Update(0.1f);
    EXPECT_LE(loop.effects().size(), ParticleSimulation::kMaxEffects);
}

// Many features that draw random numbers are switched on with real ranges, so a draw from another
// source or in a changing order would make two runs with one seed differ.
TEST_F(SimulationTest, OneSeedGivesOneRun) {
    auto e = Emitter(1, "ring");
    e->core->params->radius = 30, e->core->params->angle = 2, e->core->params->radial = true;
    e->spawnFrequencyMin = 0.02f, e->spawnFrequencyMax = 0.2f;
    e->spawnCountMin = 1, e->spawnCountMax = 6;
    e->autoRotation = 0.01f;
    auto& s = *e->particleSettings;
    s.durationMin = 0.5f, s.durationMax = 2;
    s.useMotion = s.useRotation = s.useAlpha = s.useScale = s.useTint = true;
    s.distanceMin = 10, s.distanceMax = 90, s.distanceEase = "easeOutQuad";
    s.rotationSpeedMin = -0.1f, s.rotationSpeedMax = 0.1f, s.randomStartRotation = s.randomRotationDirection = true;
    s.alphaStartMin = 0.5f, s.alphaStartMax = 1, s.alphaEndMin = 0, s.alphaEndMax = 0.2f;
    s.scaleXStartMin = 0.5f, s.scaleXStartMax = 1.5f, s.scaleYStartMin = 1, s.scaleYStartMax = 2;
    s.scaleXEndMin = 0, s.scaleXEndMax = 0.1f, s.scaleYEndMin = 0, s.scaleYEndMax = 3;
    s.tintStart = 0xFF0000, s.tintEnd = 0x00FFFF;
    auto bundle = Bundle({e});
    // Each run builds its own simulation and random source but shares the bundle, so a run that
    // altered the content would also show up as a difference.
    auto run = [&](uint32_t seed) {
        ParticleSimulation sim(1, bundle, Atlas(), nullptr, nullptr, {}, std::make_shared<platform::Random>(seed));
        std::vector<float> state;
        for (int frame = 0; frame < 30; ++frame) sim.Update(1.0f / 30);
        for (const Particle& p : sim.particles())
            state.insert(state.end(), {p.position.x, p.position.y, p.scale.x, p.scale.y, p.rotation, p.colour.r, p.colour.g,
                                       p.colour.b, p.colour.a, p.age, p.lifetime});
        return state;
    };
    auto first = run(7);
    // A particle adds 11 numbers, so this requires more than five of them; otherwise two nearly
    // empty runs could agree without proving much.
    EXPECT_GT(first.size(), 11u * 5);
    EXPECT_EQ(first, run(7));
    EXPECT_NE(first, run(8));
}

TEST_F(SimulationTest, TheDisplayObjectKeepsWhatTheSettersLastSet) {
    platform::Object* parent = platform::Object::Create("layer");
    parent->SetLayer(5);
    ParticleSimulation sim(1, Bundle({Emitter(1)}), Atlas(), nullptr, &parent->transform());
    platform::Object* object = sim.displayObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->name(), "particles");
    EXPECT_EQ(object->layer(), 5);
    EXPECT_EQ(object->parent(), parent);
    sim.setY(2);
    sim.setZ(3);
    // The transform is moved behind the simulation's back. The next setter writes all three
    // coordinates from the values last set, so y and z return to 2 and 3 instead of staying at 8
    // and 9.
    object->transform().SetLocalPosition({7, 8, 9});
    sim.setX(1);
    EXPECT_EQ(object->transform().localPosition(), (platform::Vector3{1, 2, 3}));
    sim.setScale(2);
    // Scaling applies to the plane: z keeps its 1.
    EXPECT_EQ(object->transform().localScale(), (platform::Vector3{2, 2, 1}));
    sim.setRotation(kPi / 2);
    // The setter takes radians while the transform reports degrees, so π/2 has to come out as 90.
    EXPECT_NEAR(object->transform().localEulerAngles().z, 90, 1e-3);
    sim.setName("snow");
    EXPECT_EQ(object->name(), "snow");
    sim.running = false;
    sim.Update(1);
    EXPECT_TRUE(sim.particles().empty()) << "not running: nothing happens";
    // After destroy the simulation no longer hands out its display object; callers get null.
    sim.destroy();
    EXPECT_EQ(sim.displayObject(), nullptr);
}

}  // namespace
}  // namespace particletest
