#include <gtest/gtest.h>

#include "platform/core/FrameLoop.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/InputField.h"
#include "UiFixture.h"

namespace {

using namespace platform;
using namespace platform::ui;

class EventsTest : public UiTest {};

// Notes the drag events it gets.
class DragProbe : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData& e) override { log.push_back("begin " + std::to_string(static_cast<int>(e.position.x))); }
    void OnDrag(PointerEventData& e) override { log.push_back("drag " + std::to_string(static_cast<int>(e.position.x))); }
    void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
    std::vector<std::string> log;
};

TEST_F(EventsTest, AClickReachesTheTopmostControlAndAModalOverlayBlocksIt) {
    auto* button = MakeButton("Play", {100, 40}, {0, 0});
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    Tap({200, 150});
    EXPECT_EQ(clicks, 1);
    Tap({20, 20});  // beside it
    EXPECT_EQ(clicks, 1);
    // Pressed on it but released beside it: no click.
    InputFeed::PointerDown({200, 150});
    Frames(1);
    InputFeed::PointerUp({390, 10});
    Frames(2);
    EXPECT_EQ(clicks, 1);

    // A dialog's overlay over the whole canvas takes the press.
    auto* overlay = MakeRect("ModalOverlay", root(), {});
    overlay->Stretch();
    overlay->object()->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
    auto* ok = MakeButton("OK", {80, 30}, {0, -60}, overlay->object());
    int oks = 0;
    ok->onClick().AddListener([&] { ++oks; });
    Tap({200, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(events->IsPointerOverGameObject(-1));
    Tap({200, 90});
    EXPECT_EQ(oks, 1);
    overlay->object()->SetActive(false);
    Tap({200, 150});
    EXPECT_EQ(clicks, 2);
    // A disabled control takes the press but does not click.
    button->SetInteractable(false);
    Tap({200, 150});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(button->targetGraphic()->stateTint(), button->colors().disabled);
}

TEST_F(EventsTest, PointerOverAnswersForTheMouseAndForEachFinger) {
    MakeButton("Play", {100, 40}, {0, 0});
    struct Case {
        Vector2 mouse;
        std::vector<std::pair<int, Vector2>> fingers;
        bool mouseOver;
        std::vector<bool> fingersOver;
    };
    const Case cases[] = {
        {{200, 150}, {}, true, {}},
        {{10, 10}, {}, false, {}},
        {{10, 10}, {{3, {200, 150}}, {4, {10, 290}}}, false, {true, false}},
    };
    for (const Case& c : cases) {
        Input::SetPointerFromTouches(false);
        InputFeed::PointerMove(c.mouse);
        for (auto& [id, at] : c.fingers) InputFeed::TouchDown(id, at);
        Frames(1);
        EXPECT_EQ(events->IsPointerOverGameObject(-1), c.mouseOver);
        for (size_t i = 0; i < c.fingers.size(); ++i)
            EXPECT_EQ(events->IsPointerOverGameObject(c.fingers[i].first), c.fingersOver[i]);
        for (auto& [id, at] : c.fingers) InputFeed::TouchUp(id, at);
        Frames(2);
    }
    EXPECT_FALSE(events->IsPointerOverGameObject(99));  // a finger that is not down
}

TEST_F(EventsTest, TouchesClickAndDragPastTheThreshold) {
    auto* button = MakeButton("Play", {100, 40}, {0, 0});
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    InputFeed::TouchDown(7, {200, 150});
    Frames(1);
    InputFeed::TouchUp(7, {200, 150});
    Frames(2);
    EXPECT_EQ(clicks, 1);

    auto* area = MakeRect("Area", root(), {300, 60}, {0, 100});
    area->object()->AddComponent<Image>();
    auto* probe = area->object()->AddComponent<DragProbe>();
    InputFeed::TouchDown(1, {100, 250});
    Frames(1);
    for (float x : {105.0f, 112.0f, 130.0f}) InputFeed::TouchMove(1, {x, 250}), Frames(1);
    InputFeed::TouchUp(1, {130, 250});
    Frames(2);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"begin 112", "drag 112", "drag 130", "end"}));
}

TEST_F(EventsTest, ACanvasDrawnByACameraIsHitThroughThatCamera) {
    canvas->object()->SetActive(false);
    auto* cam = Object::Create("UICamera")->AddComponent<Camera>();
    cam->SetOrthographicSize(3);
    auto* o = Object::Create("CameraCanvas");
    auto* c = o->AddComponent<Canvas>();
    o->AddComponent<GraphicRaycaster>();
    c->SetRenderMode(RenderMode::ScreenSpaceCamera);
    c->SetWorldCamera(cam);
    auto* scaler = o->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({800, 600});
    auto* button = MakeButton("Corner", {100, 100}, {0, 0}, o);
    auto* rt = button->GetComponent<RectTransform>();
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetPivot({1, 1});
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    // 800 × 600 canvas units on a 400 × 300 screen: the button is the upper-right 50 × 50 pixels.
    Tap({380, 280});
    EXPECT_EQ(clicks, 1);
    Tap({340, 240});
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(c->scaleFactor(), 0.5f, 1e-6);
}

// The keyboard of a computer, as its user expects it of a phone's app: Return presses the default button
// of the dialog on top, once; Space, or Return with no such button, taps the screen's middle when nothing
// of the interface lies there; what a dialog covers is not on top; keys go into a text being typed.
TEST_F(EventsTest, ReturnPressesTheDefaultButtonOnTopAndSpaceTapsTheScreenWhenNothingLiesThere) {
    auto press = [&](Key key) {
        InputFeed::KeyTap(key);
        std::optional<Vector2> tap;
        FrameLoop::Step(0.1f);
        tap = EventSystem::KeyboardTap();
        EXPECT_EQ(EventSystem::KeyboardTap(), tap) << "decided once a frame";
        Frames(1);  // the release
        return tap;
    };
    const Vector2 middle{200, 150};
    EXPECT_EQ(press(Key::Space), middle);
    EXPECT_EQ(press(Key::Return), middle);  // no dialog: the story takes it
    EXPECT_EQ(press(Key::Escape), std::nullopt);

    // A dialog over the screen, its OK the default, its Cancel not.
    auto* overlay = MakeRect("ModalOverlay", root(), {});
    overlay->Stretch();
    overlay->object()->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
    auto* ok = MakeButton("OK", {80, 30}, {50, -60}, overlay->object());
    auto* cancel = MakeButton("Cancel", {80, 30}, {-50, -60}, overlay->object());
    ok->SetDefault(true);
    int oks = 0, cancels = 0;
    ok->onClick().AddListener([&] { ++oks; });
    cancel->onClick().AddListener([&] { ++cancels; });
    EXPECT_EQ(Button::DefaultOnTop(), ok);
    EXPECT_EQ(press(Key::Return), std::nullopt);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(press(Key::Space), std::nullopt);  // the dialog lies over the middle: no tap goes behind it
    EXPECT_EQ(oks + cancels, 1);

    // A second dialog over the first, on a canvas above: its default is on top; the covered one is not.
    auto* upper = Object::Create("Upper")->AddComponent<Canvas>();
    upper->SetSortingOrder(10);
    upper->object()->AddComponent<GraphicRaycaster>();
    auto* veil = MakeRect("Veil", upper->object(), {});
    veil->Stretch();
    veil->object()->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
    auto* retry = MakeButton("Retry", {80, 30}, {0, 40}, veil->object());
    retry->SetDefault(true);
    int retries = 0;
    retry->onClick().AddListener([&] { ++retries; });
    press(Key::Return);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(oks, 1);
    retry->SetInteractable(false);  // a default that cannot be pressed is passed by, but still covers
    EXPECT_EQ(Button::DefaultOnTop(), nullptr);
    veil->object()->SetActive(false);
    EXPECT_EQ(Button::DefaultOnTop(), ok);
    ok->SetDefault(false);
    EXPECT_EQ(Button::DefaultOnTop(), nullptr);
    ok->SetDefault(true);

    // A focused text field keeps Space for itself; Return still presses the dialog's OK.
    overlay->object()->SetActive(false);
    auto* fieldRect = MakeRect("Field", root(), {200, 40}, {0, 100});
    fieldRect->object()->AddComponent<Image>();
    auto* field = fieldRect->object()->AddComponent<InputField>();
    field->SetTextComponent(MakeRect("Text", fieldRect->object(), {200, 40})->object()->AddComponent<Text>());
    Tap({200, 250});
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(press(Key::Space), std::nullopt);
    overlay->object()->SetActive(true);
    press(Key::Return);
    EXPECT_EQ(oks, 2);
}

}  // namespace
