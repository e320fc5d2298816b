// Scene transitions played by the real engine between two states of a chapter: every kind's frames at
// progress 0, 0.25, 0.5, 0.9 and 1 against a picture computed apart from the player (ImageMagick for the
// overlays set up with the scene, a Python evaluation of the stated formulas for the library shaders), from
// the captures read back and the live scene; and the module's bookkeeping of captures, fallbacks and jumps.

#include <gtest/gtest.h>

#include <fstream>

#include "transitions/TransitionFixture.h"

namespace transitiontest {
namespace {

// The first argument given to At is built from the start time alone, so transitions in one state
// need different starts to be told apart, as 0.1, 1.5 and 3 are in the last test.
template <class C>
std::shared_ptr<C> TransitionAt(float start, float time) {
    auto c = At<C>("transition-" + FormatFloat(start), start);
    c->time = time;
    return c;
}

// Colour of the old scene, alpha 1 − progress.
class DissolveProgram : public platform::PixelProgram {
public:
    // Both inputs are read once, when the program is made; Shade then works from these two members
    // alone.
    explicit DissolveProgram(const platform::ShaderInputs& in)
        : from_(in.MakeSampler(platform::Shader::PropertyToID("_MainTex"))),
          k_(in.GetFloat(platform::Shader::PropertyToID("progress"))) {}
    // Each pixel's texture position is worked out from the start of the span instead of being
    // added up, so rounding does not build up along a long one. The sampled alpha is replaced, not
    // scaled: at progress 0.25 it is 0.75 whatever the texture holds.
    void Shade(const platform::PixelSpan& s, platform::Color* out) const override {
        for (int i = 0; i < s.count; ++i) {
            out[i] = from_.Sample(s.start.u + s.ddx.u * i, s.start.v + s.ddx.v * i);
            out[i].a = 1 - k_;
        }
    }

private:
    platform::Sampler from_;
    float k_;
};

// Shared by the frame tests of every kind and the bookkeeping tests. The helpers play chapters,
// write the scene to files the outside programs can read, and compare what comes back pixel by
// pixel.
class SceneTransitionsTest : public TransitionTest {
protected:
    void MakePictures() {
        // The mask is the last picture written, so its presence stands for all four. A new picture
        // has to be made before it, or this early return could skip it.
        if (std::filesystem::exists(Path("images/mask.png"))) return;
        MakePicture("images/a.png", {"-size", "160x120", "gradient:rgb(200,40,60)-rgb(40,60,220)", "-fill",
                                     "rgb(250,230,40)", "-draw", "rectangle 30,30 70,80"});
        MakePicture("images/b.png", {"-size", "160x120", "gradient:rgb(20,160,90)-rgb(240,240,200)"});
        MakePicture("images/ball.png", {"-size", "30x30", "xc:none", "-fill", "rgb(30,30,160)", "-draw", "circle 15,15 15,2"});
        MakePicture("images/mask.png", {"-size", "160x120", "radial-gradient:white-black"});
    }

    // State a shows one picture and jumps to b at 0.3 s; b opens with the transition, shows another picture
    // and moves a ball across it for the transition's second.
    void PlayTwoStates(std::shared_ptr<TransitionCommand> transition, CommandList more = {}) {
        MakePictures();
        // The moving ball makes the live scene differ from frame to frame, so a transition showing
        // an outdated live picture would differ from the expected one.
        CommandList b = {transition, Add("bg", "b"), Add("ball", "ball"), Move("ball", 10, 20), Move("ball", 120, 60, 1, 0, 1.0f)};
        b.insert(b.end(), more.begin(), more.end());
        PlayStates({LayerOf("back"), LayerOf("front")},
                   {Image("a", "images/a.png", "back", 0, 0, kWidth, kHeight), Image("b", "images/b.png", "back", 0, 0, kWidth, kHeight),
                    Image("ball", "images/ball.png", "front", 0, 0, 30, 30)},
                   {StateOf("a", {Add("bg", "a"), JumpTo("b", 0.3f)}), StateOf("b", b)});
    }

    // One state of commands over a plain picture, with a ball moving so that the live scene changes.
    void PlayOneState(CommandList commands) {
        // The background and the ball come ahead of the caller's commands, so a transition under
        // test always has a changing scene below it.
        CommandList all = {Add("bg", "bg"), Add("ball", "ball"), Move("ball", 120, 60, 1, 0, 3)};
        all.insert(all.end(), commands.begin(), commands.end());
        // State other is the target of the jump test; the remaining callers pass no jump to it.
        PlayStates({LayerOf("back")}, {Image("bg", "", "back", 0, 0, kWidth, kHeight), Image("ball", "", "back", 0, 0, 10, 10)},
                   {StateOf("s", all), StateOf("other", {Add("bg", "bg")})});
    }

    // The scene as it is now, at full precision, written for the peers.
    std::filesystem::path LiveScene(const std::string& name) {
        // The file is written while live still holds the texture. A later call with the same name
        // overwrites it, so the path is good for one comparison only.
        auto live = platform::RenderTexture::Create(kWidth, kHeight);
        scene->SetRenderTarget(live.get());
        return Written(*live, name);
    }
    std::filesystem::path Written(const platform::Texture& texture, const std::string& name) {
        // A texture of another type is recorded as a failure, but the path is returned all the
        // same, because a function with a result cannot use the ASSERT macros. The program that
        // reads the path then has no fresh file to work on.
        auto* rt = dynamic_cast<const platform::RenderTexture*>(&texture);
        EXPECT_NE(rt, nullptr) << name;
        std::filesystem::path path = dir.path() / (name + ".pam");
        if (rt) rendertest::WritePam(*rt, path);
        return path;
    }

    // The Python peer's picture of a library shader, and which pixels lie on a hard edge of its geometry.
    std::vector<rendertest::Px> Peer(const std::string& kind, float k, float ratio, const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
        // Every call writes the same file; the pixels are in memory before the function returns,
        // so the next call may overwrite it.
        std::filesystem::path out = dir.path() / "peer.pam";
        auto result = testsupport::Run({testsupport::kPython, (testsupport::SourceDir() / "tests/transitions/transition_peer.py").string(),
                                        kind, FormatFloat(k), FormatFloat(ratio), from.string(), to.string(), out.string()});
        EXPECT_EQ(result.exitCode, 0) << result.out;
        int w = 0, h = 0;
        std::vector<rendertest::Px> pixels;
        EXPECT_TRUE(rendertest::ReadPam(out, w, h, pixels));
        return pixels;
    }

    // The largest difference over the pixels the peer does not mark as edges (alpha 0), and how many it marks.
    static std::pair<Difference, int> CompareOffEdges(const std::vector<rendertest::Px>& got, const std::vector<rendertest::Px>& want) {
        Difference d;
        int edges = 0;
        // Guards the loop, which would index past a shorter peer picture. The 999 is far beyond
        // the limit of 2 the caller allows, and (-1, -1) shows that no single pixel is meant.
        if (got.size() != want.size()) return {{999, -1, -1}, 0};
        for (size_t i = 0; i < got.size(); ++i) {
            // Edge pixels are left out of the difference but counted, so that the caller can limit
            // how much of the picture goes unchecked.
            if (want[i].a == 0) {
                ++edges;
                continue;
            }
            int m = std::max({std::abs(got[i].r - want[i].r), std::abs(got[i].g - want[i].g), std::abs(got[i].b - want[i].b)});
            // Pixels are stored row by row, kWidth to a row, which gives the position back from
            // the index. The strict comparison keeps the first pixel with the largest difference.
            if (m > d.most) d = {m, static_cast<int>(i % kWidth), static_cast<int>(i / kWidth)};
        }
        return {d, edges};
    }
};

// Selects how the expected picture is made: the first three by an ImageMagick expression over the
// old and live scenes, Library by the Python peer.
enum class Check { Fade, Blend, Mask, Library };
struct KindCase {
    const char* name;
    // A function instead of a ready command, so that each test run gets a fresh one and nothing is
    // built while the table is initialised.
    std::function<std::shared_ptr<TransitionCommand>()> make;
    Check check;
    // Passed to the Python peer as the kind; read for Library rows only, so it is null in the
    // others.
    const char* peer;
};
// The name also becomes the test's suffix, so it has to be unique and made of letters and digits.
// The name shader is compared in the test as well, to choose the progress property.
const KindCase kKinds[] = {
    {"fade", [] { auto c = TransitionAt<Fade>(0, 1); c->r = 0.8f, c->g = 0.3f, c->b = 0.1f; return c; }, Check::Fade, nullptr},
    {"blend", [] { return TransitionAt<Blend>(0, 1); }, Check::Blend, nullptr},
    {"mask", [] { auto c = TransitionAt<Mask>(0, 1); c->maskTexture = "images/mask.png", c->soft = 0.2f; return c; }, Check::Mask, nullptr},
    {"pagecurl", [] { return TransitionAt<PageCurl>(0, 1); }, Check::Library, "pagecurl"},
    {"waterdrop", [] { return TransitionAt<WaterDrop>(0, 1); }, Check::Library, "waterdrop"},
    {"zoom", [] { return TransitionAt<Zoom>(0, 1); }, Check::Library, "zoom"},
    {"shader", [] { auto c = TransitionAt<Shader>(0, 1); c->name = "Tests/Dissolve"; return c; }, Check::Blend, nullptr},
};

// The parameter is an index into kKinds.
class SceneTransitionKinds : public SceneTransitionsTest, public ::testing::WithParamInterface<int> {};

TEST_P(SceneTransitionKinds, ShowTheOldSceneTurningIntoTheLiveOne) {
    // A shader that content names: the old scene dissolving, with no live capture of its own.
    platform::Shader::Register({"Tests/Dissolve",
                                {platform::ShaderProperty::TextureValue("_MainTex", "black"), platform::ShaderProperty::Float("progress", 0)},
                                platform::RenderQueue::Overlay, TransitionShaders::Blend()->blend(),
                                [](const platform::ShaderInputs& in) { return std::make_unique<DissolveProgram>(in); }});
    const KindCase& c = kKinds[GetParam()];
    {
                PlayTwoStates(c.make());
        Frames(2);
        // Each frame counts as 100 ms, so two reach 0.2 s and the third, below, reaches the jump
        // at 0.3 s.
        Frames(2, 0.1001f);  // state a, 200 ms in
        // Saved before the jump, because state a can no longer be rendered after it.
        auto stateA = LiveScene("state-a");
        Frames(1, 0.1001f);  // the jump: b begins with the transition
        Frames(2);           // the first frames after a jump stand still

        // The old scene is the last picture of state a, reduced to 5-6-5 (all the same for every kind).
        auto shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        // Stays usable after the overlay is hidden, since hiding only deactivates its object; the
        // checks past the end still read its material.
        SceneTransitionOverlay& overlay = *shown[0];
        auto old = std::dynamic_pointer_cast<platform::RenderTexture>(overlay.material->mainTexture());
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->format(), platform::RenderTextureFormat::RGB565);
        EXPECT_FLOAT_EQ(overlay.material->GetFloat("ratio"), static_cast<float>(kWidth) / kHeight);
        auto oldPath = Written(*old, "old");
        if (c.check == Check::Fade) {
            // Rounds each channel to its nearest level in 5, 6 and 5 bits. A red of 200 is 24.3 of
            // 31 levels, so it becomes 24, which is about 197 of 255.
            auto reduced = Composed({stateA.string(), "-channel", "R", "-fx", "floor(u*31+0.5)/31", "-channel", "G", "-fx",
                                     "floor(u*63+0.5)/63", "-channel", "B", "-fx", "floor(u*31+0.5)/31", "+channel"});
            EXPECT_EQ(Compare(Composed({oldPath.string()}), reduced).most, 0);
        }

        const bool library = c.check == Check::Library;
        const char* progress = library || std::string(c.name) == "shader" ? "progress" : "_k";
        // The extra 0.0001 keeps a step from falling just short of its whole millisecond; progress
        // has to match the wanted value within a millionth. The way from 0.5 to 0.9 takes two
        // frames, with nothing compared at 0.7.
        float steps[] = {0, 0.2501f, 0.2501f, 0.2001f, 0.2001f};  // frames of 250 and 200 ms
        float wanted[] = {0, 0.25f, 0.5f, 0.7f, 0.9f};
        for (int i = 0; i < 5; ++i) {
            if (steps[i] > 0) Frames(1, steps[i]);
            if (i == 3) continue;  // only passing
            // The expected picture is computed from the progress the material really holds, so the
            // timing check and the picture check stay apart.
            float k = overlay.material->GetFloat(progress);
            EXPECT_NEAR(k, wanted[i], 1e-6);
            std::string at = std::string(c.name) + "-" + FormatFloat(wanted[i]);
            auto frame = Screen(at);
            std::string kk = FormatFloat(k);
            std::vector<rendertest::Px> want;
            if (library) {
                // The peer gets the very capture the shader sampled, so whatever precision the
                // capture lost is missing from both pictures.
                auto to = std::dynamic_pointer_cast<platform::RenderTexture>(overlay.material->GetTexture("_ToTexture"));
                ASSERT_NE(to, nullptr);
                // One for the old scene and one for the live one: each new live capture has to
                // replace the last.
                EXPECT_LE(transitions->heldTextures().size(), 2u);
                want = Peer(c.peer, k, overlay.material->GetFloat("ratio"), oldPath, Written(*to, "to"));
                auto [d, edges] = CompareOffEdges(frame, want);
                EXPECT_LE(d.most, 2) << at << " at (" << d.x << ", " << d.y << ")";
                // Without this limit a peer that marked every pixel as an edge would pass the
                // comparison above.
                EXPECT_LE(edges, kWidth * 2) << at;
                continue;
            }
            // No frame is advanced between the screen capture and this one, so the ball stands in
            // the same place in both.
            auto live = LiveScene("live").string();
            switch (c.check) {
                case Check::Fade:
                    // Here u is the live scene and v the old one. At 0.25 the picture is half old
                    // scene and half colour, at 0.5 the colour alone, at 0.9 a fifth colour and
                    // four fifths live scene. The colour repeats the one in the fade row of
                    // kKinds; change both together.
                    want = Composed({live, oldPath.string(), "-fx",
                                     kk + "<0.5 ? v*(1-2*" + kk + ")+channel(0.8,0.3,0.1,1)*2*" + kk +
                                         " : channel(0.8,0.3,0.1,1)*(2-2*" + kk + ")+u*(2*" + kk + "-1)"});
                    break;
                case Check::Blend:
                    // The argument is the old scene's share in percent, laid over the live one: 75
                    // at progress 0.25. The named dissolve shader has to give the same picture.
                    want = Composed({live, oldPath.string(), "-compose", "blend", "-define",
                                     "compose:args=" + FormatFloat((1 - k) * 100), "-composite"});
                    break;
                case Check::Mask: {
                    // The 0.2 is the row's soft value and 1.2 is one plus it, so the ramp lies
                    // outside the mask's range at both ends. At progress 0 the old scene covers
                    // everything; at 0.5 mask values from 0.6 up are still old, those up to 0.4
                    // are live and 0.5 is an even mix. The white centre turns last.
                    std::string alpha = "min(1,max(0,(u[2]+0.2-" + kk + "*1.2)/0.2))";
                    want = Composed({live, oldPath.string(), Path("images/mask.png").string(), "-fx",
                                     "v*" + alpha + "+u*(1-" + alpha + ")"});
                    break;
                }
                case Check::Library: break;
            }
            auto d = Compare(frame, want);
            EXPECT_LE(d.most, 2) << at << " at (" << d.x << ", " << d.y << ")";
        }
        // Progress would be 1.1 here, so the end is passed and not merely reached.
        Frames(1, 0.2001f);  // past the end: the live scene alone, every capture given back
        EXPECT_TRUE(Shown().empty());
        // No tolerance here: with the overlay hidden, nothing may tint or cover the scene.
        EXPECT_EQ(Compare(Screen(std::string(c.name) + "-1"), Composed({LiveScene("live").string()})).most, 0);
        EXPECT_TRUE(transitions->heldTextures().empty());
        EXPECT_EQ(platform::RenderTexture::TemporaryInUseCount(), 0u);
        // A temporary texture given back can be handed out again, so the material must not go on
        // pointing to it.
        EXPECT_EQ(overlay.material->mainTexture(), platform::Texture2D::blackTexture());
    }
}

// The range follows the table's size, so a new row is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Kinds, SceneTransitionKinds, ::testing::Range(0, static_cast<int>(std::size(kKinds))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kKinds[info.param].name); });

// ---- bookkeeping ---------------------------------------------------------------------------------------------

TEST_F(SceneTransitionsTest, ALibraryShaderHoldsAtMostTwoCapturesAndNoneAfterTheEnd) {
    struct Case {
        std::shared_ptr<TransitionCommand> command;
        size_t most;  // captures held at once
    } cases[] = {{TransitionAt<PageCurl>(0.2f, 0.5f), 2}, {TransitionAt<Shader>(0.2f, 0.5f), 1}};
    std::dynamic_pointer_cast<Shader>(cases[1].command)->name = "Tests/NoLiveScene";
    // The properties hold no _ToTexture, so only the old scene is captured and the limit for this
    // case is 1.
    platform::Shader::Register({"Tests/NoLiveScene", {platform::ShaderProperty::TextureValue("_MainTex", "black")},
                                platform::RenderQueue::Overlay, TransitionShaders::Blend()->blend(),
                                [](const platform::ShaderInputs& in) { return std::make_unique<DissolveProgram>(in); }});
    for (auto& c : cases) {
        PlayOneState({c.command});
        Frames(2);
        size_t most = 0;
        // Ten frames of 100 ms reach 1 s, well past the end at 0.7 s, so the checks after the loop
        // see the finished state.
        for (int i = 0; i < 10; ++i) {
            Frames(1, 0.1001f);
            most = std::max(most, transitions->heldTextures().size());
            EXPECT_LE(platform::RenderTexture::TemporaryInUseCount(), c.most);
        }
        // Equality, not just a limit: a transition that never ran would hold nothing and still
        // pass the check in the loop.
        EXPECT_EQ(most, c.most);
        EXPECT_TRUE(Shown().empty());
        EXPECT_TRUE(transitions->heldTextures().empty());
        EXPECT_EQ(platform::RenderTexture::TemporaryInUseCount(), 0u);
    }
}

TEST_F(SceneTransitionsTest, AJumpOutOfARunningTransitionGivesItsCapturesBackAtTheNextPreparation) {
    auto fade = TransitionAt<Fade>(0.1f, 2);
    // The fade would run from 0.1 to 2.1 s, so the jump at 0.5 s cuts it off early. Three frames
    // stop at 0.3 s, inside the fade; three more go past the jump.
    PlayOneState({fade, JumpTo("other", 0.5f)});
    Frames(2);
    Frames(3, 0.1001f);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(transitions->heldTextures().size(), 1u);
    Frames(3, 0.1001f);  // jumped
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(transitions->heldTextures().empty());
    EXPECT_EQ(platform::RenderTexture::TemporaryInUseCount(), 0u);
    // Two more seconds go beyond 2.1 s, where a leftover step of the fade would have shown itself.
    Frames(20, 0.1001f);  // the old steps are gone with their timeline
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SceneTransitionsTest, ATransitionOfNoTimeStartsReachesOneAndEndsInOneStep) {
    // Start and end both lie at 0.2 s and fall into one frame, so the overlay is never seen
    // showing. The test reads the traces left on the material instead.
    auto fade = TransitionAt<Fade>(0.2f, 0);
    fade->g = 1;
    PlayOneState({fade});
    Frames(2);
    Frames(3, 0.1001f);
    auto& material = *transitions->_fadeTransition->material;
    EXPECT_EQ(material.GetVector("_Color"), (platform::Vector4{0, 1, 0, 1}));  // it started
    EXPECT_EQ(material.GetFloat("_k"), 1);
    EXPECT_EQ(material.mainTexture(), platform::Texture2D::blackTexture());  // and ended
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(transitions->heldTextures().empty());
}

TEST_F(SceneTransitionsTest, AMissingMaskOrShaderPlaysAsABlendAndAFailedNameIsLookedUpOnce) {
    // The three run from 0.1 to 1.1, 1.5 to 2.5 and 3 to 4 s. They do not overlap, so one overlay
    // at most is showing at a time.
    auto mask = TransitionAt<Mask>(0.1f, 1);
    mask->maskTexture = "images/missing.png";
    auto shader = TransitionAt<Shader>(1.5f, 1);
    shader->name = "Tests/Missing";
    auto again = TransitionAt<Shader>(3, 1);
    again->name = "Tests/Missing";
    PlayOneState({mask, shader, again});
    // Found now, but the failed lookup is remembered.
    platform::Shader::Register({"Tests/Missing", {}, platform::RenderQueue::Overlay, {}, nullptr});
    // No frame has run yet: the names are looked up while the chapter loads. A failed lookup is
    // kept as a null entry, which differs from a name never looked up, for which at would throw.
    ASSERT_TRUE(transitions->shaderCache.has_value());
    EXPECT_EQ(transitions->shaderCache->at("Tests/Missing"), nullptr);
    Frames(2);
    for (float at : {0.5f, 2.0f, 3.5f}) {
        while (Engine::instance()->currentAnimator()->currentTime() < SecondsToMs(at)) Frames(1, 0.1001f);
        auto shown = Shown();
        ASSERT_EQ(shown.size(), 1u) << at;
        EXPECT_EQ(shown[0], transitions->_blendTransition.get()) << at;
        EXPECT_GT(shown[0]->material->GetFloat("_k"), 0.3f) << at;
        EXPECT_EQ(transitions->heldTextures().size(), 1u);
    }
    EXPECT_EQ(transitions->FindShader("Tests/Missing"), nullptr);
}

}  // namespace
}  // namespace transitiontest
