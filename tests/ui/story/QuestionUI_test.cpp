/*
 * Checks the panel that offers story choices: which template an option is copied from, what is
 * written into the copy, how options are ordered, and what clicks do. The fixture builds the panel
 * on a 540 by 960 screen with an event system, so clicks go through real pointer input. Tests that
 * need positions update the canvas layout first and then read the button centres.
 */
#include "ui/story/QuestionUI.h"

#include <gtest/gtest.h>

#include "app/screens/GameUIBuilders.h"
#include "app/screens/UiKit.h"
#include "platform/WorldFixture.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"

namespace player {
namespace {

class QuestionUITest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Screen::SetSize(540, 960);
        app::BuildEventSystem();
        canvas = app::BuildCanvas("Canvas");
        panel = app::BuildChoicePanel(&canvas->transform());
    }
    // The screen and input state are global, so they are reset once the world that used them is
    // gone.
    void TearDown() override {
        WorldTest::TearDown();
        platform::Screen::Reset();
        platform::Input::Reset();
    }
    void Tap(platform::Vector2 at) {
        platform::InputFeed::PointerMove(at);
        platform::InputFeed::Tap(at);
        Frames(3);
    }
    // The centre of a button on the screen.
    static platform::Vector2 Centre(QuestionChoiceUI* c) {
        // Corners 0 and 2 lie diagonally opposite, so their average is the middle: (100, 200) and
        // (300, 260) give (200, 230).
        auto corners = c->GetComponent<platform::ui::RectTransform>()->GetWorldCorners();
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }

    platform::ui::Canvas* canvas = nullptr;
    QuestionUI* panel = nullptr;
};

TEST_F(QuestionUITest, OptionsComeFromTheTemplateOfTheirPriceInCallOrder) {
    EXPECT_FALSE(panel->shown());
    panel->ShowView(true);
    struct Case {
        std::string text;
        int price;
        std::optional<std::string> label;
        // What is expected of the copy: a price text of its own, and a visible AI marker.
        bool premium, ai;
    };
    // Only a price above zero selects the premium template, so -3 is treated like a free option.
    // The marker depends on the label alone, not on the price.
    const Case cases[] = {
        {"Free", 0, std::nullopt, false, false},
        {"Costs one", 1, "ai", true, true},
        {"Negative", -3, "AI", false, false},  // the marker needs "ai" exactly
        {"Dear", 30, "", true, false},
    };
    for (const Case& c : cases) panel->AddChoice(c.text, c.price, c.label, nullptr);
    auto choices = panel->choices();
    ASSERT_EQ(choices.size(), std::size(cases));
    platform::Transform& content = panel->_content->transform();
    for (size_t i = 0; i < choices.size(); ++i) {
        const Case& c = cases[i];
        QuestionChoiceUI* choice = choices[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(choice->transform().parent(), &content);
        // Counting from 0 also shows that no other object stands before the options in the
        // content.
        EXPECT_EQ(choice->transform().GetSiblingIndex(), static_cast<int>(i));
        EXPECT_TRUE(choice->object()->activeSelf());
        EXPECT_EQ(choice->_choiceText->text(), c.text);
        // The plain template has no price text at all, so the reference itself is null there.
        EXPECT_EQ(choice->_priceText.get() != nullptr, c.premium);
        if (c.premium) {
            EXPECT_EQ(choice->_priceText->text(), std::to_string(c.price));
        }
        EXPECT_EQ(choice->_aiLabel->object()->activeSelf(), c.ai);
    }
    // The templates themselves are untouched.
    EXPECT_FALSE(panel->choiceTemplate->object()->activeSelf());
    // Still empty, so the prices 1 and 30 went into the copies.
    EXPECT_EQ(panel->premiumChoiceTemplate->_priceText->text(), "");
    // Laid out top to bottom in call order.
    canvas->UpdateLayout();
    // y grows upwards, so an earlier option has the greater y.
    for (size_t i = 1; i < choices.size(); ++i) EXPECT_GT(Centre(choices[i - 1]).y, Centre(choices[i]).y);
}

TEST_F(QuestionUITest, ClicksRunTheHandlerAndAClickMayClearThePanel) {
    panel->ShowView(true);
    int first = 0;
    panel->AddChoice("Again and again", 0, std::nullopt, [&] { ++first; });
    // The handler removes the very button whose click is still being handled; the panel has to
    // survive that.
    panel->AddChoice("Pick me", 0, std::nullopt, [&] { panel->ClearChoices(); });
    canvas->UpdateLayout();
    auto choices = panel->choices();
    // Both centres are read up front, while the buttons still exist and are laid out.
    platform::Vector2 a = Centre(choices[0]), b = Centre(choices[1]);
    Tap(a);
    Tap(a);
    EXPECT_EQ(first, 2);  // a button does not disable itself
    Tap(b);
    EXPECT_TRUE(panel->choices().empty());
    EXPECT_FALSE(panel->shown());
    Frames(1);
    EXPECT_EQ(panel->_content->transform().childCount(), 0);
    panel->ClearChoices();  // on an empty panel: only hides it
    EXPECT_FALSE(panel->shown());
}

}  // namespace
}  // namespace player
