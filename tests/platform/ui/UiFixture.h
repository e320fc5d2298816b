#pragma once

// A small screen with an event system and a canvas over it, and helpers that build controls the way the
// app's builders do.
#include <memory>
#include <string>

#include "platform/core/Screen.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/WorldFixture.h"

class UiTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Screen::SetSize(400, 300);
        events = platform::Object::Create("EventSystem")->AddComponent<platform::ui::EventSystem>();
        auto* o = platform::Object::Create("Canvas");
        canvas = o->AddComponent<platform::ui::Canvas>();
        o->AddComponent<platform::ui::GraphicRaycaster>();
    }
    void TearDown() override {
        WorldTest::TearDown();
        platform::Screen::Reset();
        platform::Input::Reset();
    }

public:
    // A rectangle under a parent: its size, its centre's offset from the parent's centre.
    static platform::ui::RectTransform* MakeRect(const std::string& name, platform::Object* parent, platform::Vector2 size,
                                         platform::Vector2 centre = {}) {
        auto* o = platform::Object::Create(name, parent);
        auto* rt = platform::ui::EnsureRectTransform(o);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(centre);
        return rt;
    }

protected:
    platform::Object* root() { return canvas->object(); }

    platform::ui::Button* MakeButton(const std::string& name, platform::Vector2 size, platform::Vector2 centre,
                                 platform::Object* parent = nullptr) {
        auto* rt = MakeRect(name, parent ? parent : root(), size, centre);
        auto* image = rt->object()->AddComponent<platform::ui::Image>();
        auto* button = rt->object()->AddComponent<platform::ui::Button>();
        button->SetTargetGraphic(image);
        return button;
    }

    // A press and release at a screen point, over the frames it takes.
    void Tap(platform::Vector2 at) {
        platform::InputFeed::PointerMove(at);
        platform::InputFeed::Tap(at);
        Frames(3);
    }

    // The canvas over the screen drawn into a target of the screen's size.
    std::shared_ptr<platform::RenderTexture> Draw(platform::Color background = {0, 0, 0, 1}) {
        auto t = platform::RenderTexture::Create(platform::Screen::width(), platform::Screen::height());
        t->Clear(background);
        platform::ui::Canvas::RenderOverlays(t);
        return t;
    }

    platform::ui::EventSystem* events = nullptr;
    platform::ui::Canvas* canvas = nullptr;
};
