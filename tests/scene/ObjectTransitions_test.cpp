// Objects shown and hidden through animated effects: the imposter materials frame by frame against
// ImageMagick's pictures of the same effect, the transform functions' values, the fallbacks to a fade and
// one transition taking over from another.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/services/Guid.h"
#include "scene/Imposter.h"
#include "scene/SceneFixture.h"
#include "scene/nodes/VideoNode.h"

namespace scenetest {
namespace {

using Type = ObjectTransition::Type;

// Frames of 100 ms on the timeline, so a one-second transition is half way after five of them.
constexpr float kStep = 0.1001f;

std::shared_ptr<ObjectTransition> Transition(std::string object, Type type, bool out, float start, float time) {
    auto c = At<ObjectTransition>("transition-" + object + "-" + FormatFloat(start), start);
    c->objectID = std::move(object);
    c->type = type;
    c->outTransition = out;
    c->time = time;
    return c;
}

class ObjectTransitions : public SceneTest {
protected:
    // A picture with soft alpha and a sharp square (which the blur has something to soften) over a
    // gradient background; the object's lower-left corner at (50, 40), so ImageMagick places it at +50+50.
    void PlayOverBackground(CommandList transitions) {
        MakePicture("images/bg.png", {"-size", "160x120", "gradient:rgb(20,120,200)-rgb(240,200,90)"});
        MakePicture("images/obj.png", {"-size", "40x30", "gradient:rgba(255,60,20,1)-rgba(30,80,255,0.6)", "-fill",
                                       "rgba(255,255,0,1)", "-draw", "rectangle 10,8 20,20"});
        CommandList commands = {Add("bg", "bg"), Add("o", "obj"), Move("o", 50, 40)};
        commands.insert(commands.end(), transitions.begin(), transitions.end());
        Start({LayerOf("back"), LayerOf("front")},
              {Image("bg", "images/bg.png", "back", 0, 0, kWidth, kHeight), Image("obj", "images/obj.png", "front", 0, 0, 40, 30)},
              commands);
    }

    // The imposter's progress, or none without an imposter.
    std::optional<float> Progress() {
        auto o = Object("o");
        if (!o || !o->imposter || !o->imposter->materials || o->imposter->materials->empty()) return std::nullopt;
        return o->imposter->materials->at(0)->GetFloat("_k");
    }

    // ImageMagick's picture of the object under an effect, over the background.
    std::vector<rendertest::Px> Expected(std::vector<std::string> effect) {
        std::vector<std::string> args = {Path("images/bg.png").string(), "(", Path("images/obj.png").string()};
        args.insert(args.end(), effect.begin(), effect.end());
        args.insert(args.end(), {")", "-geometry", "+50+50", "-composite"});
        return Composed(args);
    }
    std::vector<rendertest::Px> Background() { return Composed({Path("images/bg.png").string()}); }

    static std::vector<std::string> EffectAt(Type type, float k) {
        std::string kk = FormatFloat(k);
        std::vector<std::string> alpha = {"-channel", "A", "-evaluate", "multiply", kk, "+channel"};
        auto wipe = [&](const std::string& s) {
            return std::vector<std::string>{"-channel", "A", "-fx", "a*min(1,max(0,(" + kk + "*1.1-(" + s + "))/0.1))", "+channel"};
        };
        switch (type) {
            case Type::Blur: {
                float sigma = 6.0f * (1 - k);
                if (sigma < 0.01f) return alpha;
                std::vector<std::string> e = {"-virtual-pixel", "transparent", "-blur", "0x" + FormatFloat(sigma)};
                e.insert(e.end(), alpha.begin(), alpha.end());
                return e;
            }
            case Type::WipeLeft: return wipe("(i+0.5)/w");
            case Type::WipeRight: return wipe("1-(i+0.5)/w");
            case Type::WipeBottom: return wipe("1-(j+0.5)/h");
            default: return alpha;
        }
    }
};

TEST_F(ObjectTransitions, EachEffectDrawsTheObjectAsImageMagickDoesAtTheStartHalfWayAndTheEnd) {
    struct Case {
        Type type;
        const char* name;
    } cases[] = {{Type::Fade, "fade"},
                 {Type::Blur, "blur"},
                 {Type::WipeLeft, "wipe-left"},
                 {Type::WipeRight, "wipe-right"},
                 {Type::WipeBottom, "wipe-bottom"}};
    auto background = [&] { return Background(); };
    for (const Case& c : cases)
        for (bool out : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (out ? " out" : " in"));
            PlayOverBackground({Transition("o", c.type, out, 0, 1.0f)});
            Frames(2);  // the first frames after a jump stand still: the transition has just begun
            for (int step = 0; step < 2; ++step) {
                auto k = Progress();
                ASSERT_TRUE(k.has_value());
                EXPECT_NEAR(*k, out ? 1.0f - 0.5f * step : 0.5f * step, 1e-6);
                EXPECT_FALSE(Object("o")->IsVisible());  // only the imposter is seen
                auto d = Compare(Screen(std::string(c.name) + (out ? "-out-" : "-in-") + std::to_string(step)),
                                 Expected(EffectAt(c.type, *k)));
                EXPECT_LE(d.most, 2) << "at k " << *k << " (" << d.x << ", " << d.y << ")";
                Frames(5, kStep);
            }
            Frames(6, kStep);  // past the end: the imposter is gone
            EXPECT_FALSE(Progress().has_value());
            EXPECT_EQ(Object("o")->IsVisible(), !out);
            auto end = Screen(std::string(c.name) + (out ? "-out-end" : "-in-end"));
            EXPECT_LE(Compare(end, out ? background() : Expected(EffectAt(Type::Fade, 1))).most, 1);
            EXPECT_EQ(platform::RenderTexture::TemporaryInUseCount(), 0u);
        }
}

// Off the pixel grid the imposter's picture is sampled between its texels up to its very edge: its clear
// top half must stay clear, not take on the colour of the bottom row beyond the opposite edge.
TEST_F(ObjectTransitions, AnImposterOffThePixelGridKeepsItsEdgesToItself) {
    MakePicture("images/bg.png", {"-size", "160x120", "gradient:rgb(20,120,200)-rgb(240,200,90)"});
    MakePicture("images/half.png", {"-size", "40x30", "xc:none", "-fill", "rgb(255,0,0)", "-draw", "rectangle 0,15 39,29"});
    Start({LayerOf("back"), LayerOf("front")},
          {Image("bg", "images/bg.png", "back", 0, 0, kWidth, kHeight), Image("half", "images/half.png", "front", 0, 0, 40, 30)},
          {Add("bg", "bg"), Add("o", "half"), Move("o", 50.5f, 39.7f), Transition("o", Type::Fade, false, 0, 1.0f)});
    Frames(2);
    Frames(5, kStep);
    ASSERT_TRUE(Progress().has_value());
    auto got = Screen("half-fade");
    auto want = Background();
    int most = 0, at = -1;
    for (int y = 56; y < 74; ++y)  // the clear half and the rows just above the picture
        for (int x = 48; x < 94; ++x) {
            size_t i = static_cast<size_t>(y * kWidth + x);
            int d = std::max({std::abs(got[i].r - want[i].r), std::abs(got[i].g - want[i].g), std::abs(got[i].b - want[i].b)});
            if (d > most) most = d, at = y;
        }
    EXPECT_LE(most, 2) << "row " << at;
}

TEST_F(ObjectTransitions, FlipsAndPopsMoveTheRootNodeAndComeToRest) {
    // A canvas of 16000 × 12000 on a screen 120 high: 100 canvas units per world unit, so the 200 × 100
    // picture's bounds are 2 × 1 units.
    struct Case {
        Type type;
        platform::Vector2 startOffset;
    } cases[] = {{Type::PopLeft, {-500, 0}}, {Type::PopRight, {16000 - 300 + 200, 0}}, {Type::PopBottom, {0, -100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Start({LayerOf("front")}, {Image("i", "", "front", 0, 0, 200, 100)},
              {Add("o", "i"), Move("o", 300, 0), Transition("o", c.type, false, 0, 1.0f)}, 16000, 12000);
        Frames(2);
        auto root = Object("o")->rootNode;
        EXPECT_NEAR(root->transitionOffset.x, c.startOffset.x, 0.01f);
        EXPECT_NEAR(root->transitionOffset.y, c.startOffset.y, 0.01f);
        EXPECT_TRUE(root->IsVisible());
        Frames(11, kStep);
        EXPECT_EQ(root->transitionOffset.x, 0);
        EXPECT_EQ(root->transitionOffset.y, 0);
    }

    Start({LayerOf("front")}, {Image("i", "", "front", 0, 0, 20, 10)},
          {Add("o", "i"), Transition("o", Type::Flip, false, 0, 1.0f), Transition("o", Type::Flip, true, 2, 1.0f)});
    Frames(2);
    auto root = Object("o")->rootNode;
    EXPECT_EQ(root->transitionScale.x, 0);
    Frames(5, kStep);
    EXPECT_NEAR(root->transitionScale.x, std::sin(std::numbers::pi_v<float> / 4), 1e-5);
    EXPECT_EQ(root->transitionScale.y, 1);
    Frames(6, kStep);
    EXPECT_EQ(root->transitionScale.x, 1);
    Frames(21, kStep);  // the flip out has ended: flat and hidden until the object is added again
    EXPECT_EQ(root->transitionScale.x, 0);
    EXPECT_FALSE(root->IsVisible());
}

TEST_F(ObjectTransitions, AnInstantTransitionShowsOrHidesAtItsStart) {
    Start({LayerOf("front")}, {Image("i", "", "front", 0, 0, 20, 10)},
          {Add("o", "i"), Transition("o", Type::Blur, true, 0.5f, 0), Transition("o", Type::Flip, false, 1, 0.0005f)});
    Frames(2);
    EXPECT_TRUE(Object("o")->IsVisible());
    Frames(6, kStep);
    EXPECT_FALSE(Object("o")->IsVisible());
    EXPECT_EQ(Object("o")->imposter, nullptr);
    Frames(5, kStep);
    EXPECT_TRUE(Object("o")->IsVisible());
    EXPECT_EQ(Object("o")->rootNode->transitionScale.x, 1);
}

TEST_F(ObjectTransitions, AMissingShaderFadesAndIsNotLookedUpAgain) {
    platform::Shader::Unregister(ObjectTransitionShaders::kBlur);
    Start({LayerOf("front")}, {Image("i", "", "front", 0, 0, 20, 10)},
          {Add("o", "i"), Transition("o", Type::Blur, false, 0, 1), Transition("o", Type::WipeRight, false, 2, 1)});
    ObjectTransitionShaders::Blur();  // back, but the scene remembers it as missing
    Frames(2);
    auto& material = *Object("o")->imposter->materials->at(0);
    EXPECT_EQ(material.shader()->name(), ObjectTransitionShaders::kFade);
    ASSERT_TRUE(scene->shaderCache.has_value());
    EXPECT_EQ(scene->shaderCache->at(ObjectTransitionShaders::kBlur), nullptr);
    EXPECT_EQ(scene->CreateMaterial(ObjectTransitionShaders::kBlur), nullptr);
    Frames(21, kStep);
    auto& wipe = *Object("o")->imposter->materials->at(0);
    EXPECT_EQ(wipe.shader()->name(), ObjectTransitionShaders::kWipe);
    EXPECT_EQ(wipe.GetVector("_direction"), (platform::Vector4{-1, 0, 0, 0}));
    EXPECT_EQ(scene->CreateMaterial(ObjectTransitionShaders::kWipe)->name(), ObjectTransitionShaders::kWipe);
}

TEST_F(ObjectTransitions, ASecondTransitionTakesOverAndTheFirstEndsIt) {
    Start({LayerOf("front")}, {Image("i", "", "front", 0, 0, 20, 10)},
          {Add("o", "i"), Transition("o", Type::Fade, false, 0, 2), Transition("o", Type::WipeLeft, true, 0.5f, 2)});
    Frames(2);
    Frames(7, kStep);  // 0.7 s: the wipe out runs
    ASSERT_NE(Object("o")->imposter, nullptr);
    EXPECT_EQ(Object("o")->imposter->materials->at(0)->shader()->name(), ObjectTransitionShaders::kWipe);
    EXPECT_EQ(platform::RenderTexture::TemporaryInUseCount(), 1u);
    Frames(14, kStep);  // 2.1 s: the fade's end finished the wipe early, and the fade shows the object
    EXPECT_EQ(Object("o")->imposter, nullptr);
    EXPECT_TRUE(Object("o")->IsVisible());
    EXPECT_EQ(platform::RenderTexture::TemporaryInUseCount(), 0u);
    Frames(5, kStep);  // the wipe's own end finds nothing to end
    EXPECT_TRUE(Object("o")->IsVisible());
}

// Stands in for the video node kind: keeps the descriptions it is asked to build.
struct VideoKindProbe : INodeFactory {
    std::vector<std::shared_ptr<VideoNode::Description>> built;
    std::optional<DescriptionList> GetChildDescriptions(const std::shared_ptr<NodeDescription>&, const NodeVariables&) override {
        return std::nullopt;
    }
    void PreloadNode(ResourceRequests&, const std::shared_ptr<NodeDescription>&) override {}
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& d,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override {
        built.push_back(std::dynamic_pointer_cast<VideoNode::Description>(d));
        return MakeNode<TransformNodeInstance>(parent, d->id);
    }
};

TEST_F(ObjectTransitions, ParticlesAndVideoGetObjectsOfTheirOwnOnce) {
    VideoKindProbe kind;
    RegisterNodeFactory<VideoNode::Description>(&kind);
    auto particles = At<Particles>("p", 0);
    particles->layer = "front";
    auto twin = At<Particles>("p2", 0);
    twin->layer = "front";
    auto video = At<Video>("v", 0);
    video->path = "clip.mp4";
    video->layer = "front";
    auto nowhere = At<Video>("v2", 0);
    nowhere->layer = "nowhere";
    Start({LayerOf("front")}, {}, {particles, twin, video, nowhere}, 1280, 720);
    Frames(2);
    // No particle effect loads yet, so particles make no object; each video makes one, the one on a layer
    // the scene does not have stays empty.
    ASSERT_EQ(scene->objects()->size(), 2u);
    std::set<std::string> ids;
    for (auto& [id, object] : *scene->objects()) {
        EXPECT_EQ(id.rfind("video_", 0), 0u) << id;
        EXPECT_EQ(id.size(), 6u + 36u);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 2u);
    ASSERT_EQ(kind.built.size(), 1u);
    const auto& d = *kind.built[0];
    EXPECT_EQ(d.path, "clip.mp4");
    EXPECT_EQ(d.layer, "front");
    EXPECT_EQ(d.x, 640);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.w, 0);
    EXPECT_EQ(d.h, 720);
    EXPECT_FALSE(d.loop);
    EXPECT_EQ(d.a, 1);
    EXPECT_EQ(d.separateAlpha, VideoNode::SeparateAlpha::Interleaved);
    EXPECT_EQ(d.id.size(), 36u);
    // Replayed from the start, the batch's start drops the objects and the events make them afresh, once.
    Engine::instance()->currentAnimator()->Seek(0);
    EXPECT_EQ(scene->objects()->size(), 2u);
    EXPECT_EQ(kind.built.size(), 2u);
    UnregisterNodeFactory<VideoNode::Description>(&kind);
}

}  // namespace
}  // namespace scenetest
