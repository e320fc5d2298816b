// The menu overlay and the loading views as the app builds them, with a fixture model: our own texts,
// offers, seasons with drawn thumbnails and a user id, on a 540 × 960 screen driven by real input.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/LoadingViews.h"
#include "app/screens/MenuOverlay.h"
#include "app/screens/StoryScreen.h"
#include "app/screens/UiArt.h"
#include "app/screens/UiKit.h"
#include "engine/Engine.h"
#include "platform/WorldFixture.h"
#include "platform/core/Screen.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/input/Input.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Clock.h"
#include "platform/services/CrashMetadata.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/GoldenImage.h"
#include "text/I18N.h"
#include "ui/dialogs/ModalMessage.h"
#include "ui/loading/LoadingUI.h"
#include "ui/menu/MenuUI.h"

namespace player::menutest {

// The menu's texts are written over the story screen's, so for a key that both define the menu's
// text wins.
inline I18N::Table FixtureTexts() {
    I18N::Table table = app::StoryScreenTexts();
    for (auto& [key, text] : app::MenuTexts()) table[key] = text;
    return table;
}

// Running a product's action appends its short id, such as "r10", to `bought`; without a list the
// action does nothing. The actions keep the raw pointer, so the list must outlive the products.
inline std::vector<ShopProduct> FixtureProducts(std::vector<std::string>* bought = nullptr) {
    auto buy = [bought](std::string what) -> std::function<void()> {
        return [bought, what] {
            if (bought) bought->push_back(what);
        };
    };
    // Tab and currency are independent: the exchange tab offers both rubies and tickets, priced in
    // points. The fixture has three products for rubies, two for tickets and two for the exchange.
    return {
        {ShopTab::Rubies, ShopCurrency::Ruby, "$0.99", 10, false, buy("r10")},
        {ShopTab::Rubies, ShopCurrency::Ruby, "$4.99", 60, true, buy("r60")},
        {ShopTab::Rubies, ShopCurrency::Ruby, "$9.99", 130, false, buy("r130")},
        {ShopTab::Tickets, ShopCurrency::Ticket, "$1.99", 3, false, buy("t3")},
        {ShopTab::Tickets, ShopCurrency::Ticket, "$3.99", 7, true, buy("t7")},
        {ShopTab::Exchange, ShopCurrency::Ruby, "300 points", 5, false, buy("x5")},
        {ShopTab::Exchange, ShopCurrency::Ticket, "500 points", 2, false, buy("x2")},
    };
}

// Ids count from 1, so three entries run from "season-1" to "season-3"; SetSelected takes these
// ids. Titles repeat after five, while the index passed to the drawing varies. A count of zero
// gives an empty list. As with the products, `picked` must outlive the entries.
inline std::vector<SeasonEntry> FixtureSeasons(int count, std::vector<std::string>* picked = nullptr) {
    const char* titles[] = {"The Lantern Road", "Winter at Harrow Hall", "Tides of Glass", "The Last Orchard",
                            "A City of Kites"};
    std::vector<SeasonEntry> out;
    for (int i = 0; i < count; ++i) {
        std::string id = "season-" + std::to_string(i + 1);
        out.push_back({id, titles[i % 5], app::art::Landscape(256, 160, i)->texture(), [picked, id] {
                           if (picked) picked->push_back(id);
                       }});
    }
    return out;
}

// Base for the menu and loading tests: it puts the shared state into a known condition, installs
// the texts and the event system, and offers input, lookup and drawing helpers. It builds no view
// itself; derived fixtures do that.
class MenuTestBase : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Engine::ResetForTests();
        I18N::ResetForTests();
        LoadingUI::ResetForTests();
        LoadingModalUI::ResetForTests();
        platform::CrashMetadata::Reset();
        platform::Clipboard::Reset();
        platform::Screen::SetSize(540, 960);
        clock = platform::Clock::UseManual(1'700'000'000'000);
        // Must come after I18N's reset, and before a test builds its views, so that they find
        // their texts.
        I18N::SetI18N(FixtureTexts());
        app::BuildEventSystem();
    }
    // The base class tears down first and the process-wide state is reset after it. State added to
    // SetUp needs its reset here too, or it reaches the next test.
    void TearDown() override {
        WorldTest::TearDown();
        platform::Screen::Reset();
        platform::Input::Reset();
        platform::Clock::Reset();
        platform::CrashMetadata::Reset();
        platform::Clipboard::Reset();
        LoadingUI::ResetForTests();
        LoadingModalUI::ResetForTests();
        I18N::ResetForTests();
        Engine::ResetForTests();
    }

    // The centre of a control on the screen, in pixels from the lower-left corner.
    static platform::Vector2 Centre(const platform::Component* c) {
        // Corners 0 and 2 are diagonally opposite, so their midpoint is the centre.
        auto k = c->GetComponent<platform::ui::RectTransform>()->GetWorldCorners();
        return {(k[0].x + k[2].x) * 0.5f, (k[0].y + k[2].y) * 0.5f};
    }
    static platform::Vector2 Centre(const platform::Object* o) { return Centre(o->GetComponent<platform::ui::RectTransform>()); }
    // Moves the pointer there before tapping and then runs three frames, so callers can check the
    // outcome directly.
    void Tap(platform::Vector2 at) {
        platform::InputFeed::PointerMove(at);
        platform::InputFeed::Tap(at);
        Frames(3);
    }
    void Tap(const platform::Object* target) {
        // A failed assertion leaves only this helper: the tap is skipped and the failure recorded,
        // but the calling test carries on.
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->activeInHierarchy()) << target->name() << " is not shown";
        Tap(Centre(target));
    }
    void Tap(const platform::Component* target) {
        ASSERT_TRUE(target);
        Tap(target->object());
    }
    void Back() {
        platform::InputFeed::KeyTap(platform::Key::Escape);
        Frames(3);
    }
    // Draws the present state without running a frame, so callers let pending changes settle
    // first.
    static std::shared_ptr<platform::RenderTexture> Draw() {
        auto t = platform::RenderTexture::Create(platform::Screen::width(), platform::Screen::height());
        t->Clear({0.18f, 0.22f, 0.30f, 1});  // the story behind the overlay
        platform::ui::Canvas::RenderOverlays(t);
        return t;
    }
    static ::testing::AssertionResult LooksLike(const std::string& name) {
        return testsupport::MatchesGolden(*Draw(), name, {3, 0.005});
    }
    // The first object of that name under the root, shown or not.
    static platform::Object* Named(const platform::Object* root, const std::string& name) {
        // Goes depth first: a child's whole subtree is searched before its next sibling, so a deep
        // match in an earlier branch beats a shallow one in a later branch. The root's own name is
        // not compared.
        for (platform::Object* child : root->children()) {
            if (child->name() == name) return child;
            if (platform::Object* found = Named(child, name)) return found;
        }
        return nullptr;
    }

    std::shared_ptr<platform::ManualClock> clock;
};

}  // namespace player::menutest
