// The touch effect: a canvas raycaster that plays a small particle burst where each new press lands,
// leaving what lies under the pointer exactly as the standard raycaster finds it.
#include <gtest/gtest.h>

#include <vector>

#include "app/screens/JackpotScreen.h"
#include "app/screens/UiKit.h"
#include "particles/ParticleRenderer.h"
#include "platform/WorldFixture.h"
#include "platform/core/Screen.h"
#include "platform/graphics/Camera.h"
#include "platform/input/Input.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphicRaycaster.h"
#include "progress/TouchEffectRaycaster.h"
#include "scene/nodes/ParticleEffectRunner.h"

namespace player {
namespace {

using platform::ui::PointerEventData;
using platform::ui::RaycastResult;

constexpr int kLayer = 9;

class TouchEffectTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Screen::SetSize(108, 192);
        auto* cameraObject = platform::Object::Create("Camera");
        cameraObject->transform().SetLocalPosition({0, 0, -10});
        camera = cameraObject->AddComponent<platform::Camera>();
        camera->SetMain(true);

        auto* canvasObject = platform::Object::Create("Canvas");
        canvasObject->SetLayer(kLayer);
        auto* canvas = canvasObject->AddComponent<platform::ui::Canvas>();
        canvas->SetRenderMode(platform::ui::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera);
        canvas->SetPlaneDistance(5);
        auto* scaler = canvasObject->AddComponent<platform::ui::CanvasScaler>();
        scaler->SetUiScaleMode(platform::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution(app::kReferenceResolution);
        touch = canvasObject->AddComponent<TouchEffectRaycaster>();
        // Two overlapping buttons and a picture that takes no presses.
        app::MakeButton(app::MakeRect("Left", &canvasObject->transform(), {500, 300}, {-200, 0}), {1, 0, 0, 1});
        app::MakeButton(app::MakeRect("Right", &canvasObject->transform(), {500, 300}, {200, 0}), {0, 1, 0, 1});
        app::MakeImage(app::MakeRect("Decor", &canvasObject->transform(), {300, 300}, {0, -600}), {0, 0, 1, 1}, false);

        auto* effectObject = platform::Object::Create("TouchEffect", canvasObject);
        effect = effectObject->AddComponent<platform::ParticleSystem>();
        effect->SetRunnerFactory(ParticleRunnerFactory(app::JackpotParticles(), "touch"));
        effect->SetStopAction(platform::ParticleSystem::StopAction::Destroy);
        effectObject->SetActive(false);  // a template, kept hidden
        touch->effectTemplate = effect;
        touch->effectEnabled = true;
        canvasObject_ = canvasObject;
    }
    void TearDown() override {
        WorldTest::TearDown();
        platform::Screen::Reset();
        platform::Input::Reset();
    }
    // The played copies under the canvas.
    std::vector<platform::ParticleSystem*> Copies() const {
        std::vector<platform::ParticleSystem*> out;
        for (auto* ps : canvasObject_->GetComponentsInChildren<platform::ParticleSystem>(true))
            if (ps != effect) out.push_back(ps);
        return out;
    }
    static PointerEventData Event(platform::Vector2 position, float clickTime) {
        PointerEventData e;
        e.position = position;
        e.clickTime = clickTime;
        return e;
    }

    platform::Camera* camera = nullptr;
    platform::Object* canvasObject_ = nullptr;
    TouchEffectRaycaster* touch = nullptr;
    platform::ParticleSystem* effect = nullptr;
};

TEST_F(TouchEffectTest, ManyRaycastsOfOnePressPlayOneEffectWhichGoesAwayWhenItEnds) {
    app::BuildEventSystem();
    Frames(3, 1.0f / 30);  // a press at the clock's very start would carry no new click time
    const platform::Vector2 press{30, 80};
    platform::InputFeed::PointerDown(press);
    Frames(1, 1.0f / 30);
    // Held and moved: the event system asks again every frame.
    for (int i = 0; i < 5; ++i) {
        platform::InputFeed::PointerMove({press.x + static_cast<float>(i), press.y});
        Frames(1, 1.0f / 30);
    }
    auto copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    platform::ParticleSystem* copy = copies[0];
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(copy->transform().parent(), &canvasObject_->transform());
    EXPECT_EQ(copy->object()->layer(), kLayer);
    platform::Vector3 world = camera->ScreenToWorldPoint({press.x, press.y, 0});
    platform::Vector3 placed = copy->transform().position();
    EXPECT_NEAR(placed.x, world.x, 1e-3f);
    EXPECT_NEAR(placed.y, world.y, 1e-3f);
    EXPECT_FLOAT_EQ(copy->transform().localPosition().z, 1.0f);
    // Its particles are drawn from under the copy.
    ASSERT_NE(copy->runner(), nullptr);
    EXPECT_EQ(copy->object()->GetComponentsInChildren<ParticleRenderer>().size(), 1u);
    EXPECT_FALSE(effect->object()->activeSelf());

    platform::InputFeed::PointerUp(press);
    Frames(1, 1.0f / 30);
    platform::InputFeed::PointerDown({70, 120});
    Frames(2, 1.0f / 30);
    EXPECT_EQ(Copies().size(), 2u);

    // A burst lasts well under a second; then its copies are gone, the template stays.
    Frames(30, 1.0f / 30);
    EXPECT_TRUE(Copies().empty());
    EXPECT_NE(touch->effectTemplate.get(), nullptr);
}

TEST_F(TouchEffectTest, OnlyANewerClickTimePlaysAndTheTimeIsRecordedEvenWhileDisabled) {
    struct Step {
        float clickTime;
        bool enabled;
        size_t copies;      // played so far
        float lastClickTime;
    };
    const Step steps[] = {
        {1.0f, true, 1, 1.0f},   // a new press
        {1.0f, true, 1, 1.0f},   // the same press asked again
        {0.5f, true, 1, 1.0f},   // an older one
        {2.0f, false, 1, 2.0f},  // disabled: recorded, not played
        {2.0f, true, 1, 2.0f},   // turned on later: the old press is not replayed
        {3.0f, true, 2, 3.0f},
    };
    for (const Step& s : steps) {
        touch->effectEnabled = s.enabled;
        PointerEventData e = Event({54, 96}, s.clickTime);
        std::vector<RaycastResult> results;
        touch->Raycast(e, results);
        EXPECT_EQ(Copies().size(), s.copies) << s.clickTime;
        EXPECT_FLOAT_EQ(touch->lastClickTime, s.lastClickTime) << s.clickTime;
    }
}

TEST_F(TouchEffectTest, TheHitsAreThoseOfTheStandardRaycaster) {
    auto* standard = canvasObject_->AddComponent<platform::ui::GraphicRaycaster>();
    // Left only, both where they overlap, Right only, the picture that takes no presses, nothing.
    const platform::Vector2 points[] = {{20, 96}, {54, 96}, {88, 96}, {54, 36}, {54, 180}, {0, 0}};
    float clickTime = 1;
    for (platform::Vector2 p : points) {
        for (bool enabled : {true, false}) {
            touch->effectEnabled = enabled;
            PointerEventData a = Event(p, clickTime), b = Event(p, clickTime);
            clickTime += 1;
            std::vector<RaycastResult> ours, theirs;
            touch->Raycast(a, ours);
            standard->Raycast(b, theirs);
            ASSERT_EQ(ours.size(), theirs.size()) << p.x << "," << p.y;
            for (size_t i = 0; i < ours.size(); ++i) {
                EXPECT_EQ(ours[i].object.get(), theirs[i].object.get());
                EXPECT_EQ(ours[i].depth, theirs[i].depth);
                EXPECT_EQ(ours[i].sortingOrder, theirs[i].sortingOrder);
            }
        }
    }
    // The overlap holds both buttons, nearest (drawn last) first.
    PointerEventData e = Event({54, 96}, clickTime);
    std::vector<RaycastResult> hits;
    touch->Raycast(e, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->name(), "Right");
    EXPECT_EQ(hits[1].object->name(), "Left");
}

}  // namespace
}  // namespace player
