/*
 * Drives the interface controls through pointer, wheel and key input as well as direct calls, and
 * checks the values they hold, the listeners they call and the rectangles they set. The tests
 * build a small tree of objects under the fixture's canvas, feed input, run frames so that it
 * takes effect, and compare the outcome with a table or with single expectations. Taps are in
 * screen pixels with the canvas centre at (200, 150) and y growing upward, so a control placed at
 * (0, 100) is tapped at (200, 250). Many steps start from the state the one before them left, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/services/Clipboard.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VirtualList.h"
#include "UiFixture.h"

namespace {

using namespace platform;
using namespace platform::ui;

class ControlsTest : public UiTest {};

TEST_F(ControlsTest, TogglesReportOnlyChanges) {
    auto* a = MakeRect("A", root(), {40, 40}, {-50, 0})->object()->AddComponent<Toggle>();
    auto* b = MakeRect("B", root(), {40, 40}, {50, 0})->object()->AddComponent<Toggle>();
    a->SetTargetGraphic(a->object()->AddComponent<Image>());
    auto* check = MakeRect("Check", a->object(), {20, 20})->object()->AddComponent<Image>();
    a->SetGraphic(check);
    std::vector<std::string> heard;
    a->onValueChanged().AddListener([&](bool on) { heard.push_back(std::string("a") + (on ? "1" : "0")); });
    b->onValueChanged().AddListener([&](bool on) { heard.push_back(std::string("b") + (on ? "1" : "0")); });

    // The steps share one pair of toggles and build on each other. The silent switch-off in step 2
    // is what lets the tap in step 3 report "a1" again; without it the tap would turn a off.
    struct Step {
        std::function<void()> act;
        std::vector<std::string> heard;
    };
    // The lambdas below capture this pointer by reference. It is still null when the table is
    // built, and step 5 fills it in before step 8 uses it.
    ToggleGroup* group = nullptr;
    const Step steps[] = {
        {[&] { a->SetIsOn(true); }, {"a1"}},
        {[&] { a->SetIsOn(true); }, {}},
        {[&] { a->SetIsOnWithoutNotify(false); }, {}},
        {[&] { Tap({150, 150}); }, {"a1"}},  // a click flips it
        {[&] { Tap({150, 150}); }, {"a0"}},
        {[&] {
             // Both toggles are off when they join, so joining reports nothing and the step hears
             // just a's own change. In the next step the group turns a off before b reports, hence
             // "a0" ahead of "b1".
             group = root()->AddComponent<ToggleGroup>();
             a->SetGroup(group);
             b->SetGroup(group);
             a->SetIsOn(true);
         },
         {"a1"}},
        {[&] { b->SetIsOn(true); }, {"a0", "b1"}},  // one on at a time
        {[&] { b->SetIsOn(false); }, {}},            // the last one on stays on
        {[&] {
             // This must come before the call below: the same SetIsOn(false) was refused in the
             // step before, while the group still required one toggle to be on.
             group->SetAllowSwitchOff(true);
             b->SetIsOn(false);
         },
         {"b0"}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        heard.clear();
        steps[i].act();
        EXPECT_EQ(heard, steps[i].heard) << "step " << i;
    }
    EXPECT_FALSE(a->isOn());
    EXPECT_FALSE(check->enabled());  // the check mark is drawn only while on
}

TEST_F(ControlsTest, SlidersClampAndNotifyTheListenersBoundWhenTheValueChanges) {
    auto* rt = MakeRect("Slider", root(), {200, 20});
    auto* area = MakeRect("Handle Slide Area", rt->object(), {});
    // The area has the slider's full width, so the handle's travel runs from x = 100 to x = 300 on
    // the screen.
    area->Stretch();
    auto* handle = MakeRect("Handle", area->object(), {10, 20});
    auto* slider = rt->object()->AddComponent<Slider>();
    slider->SetTargetGraphic(rt->object()->AddComponent<Image>());
    slider->SetHandleRect(handle);
    slider->SetMaxValue(10);
    std::vector<std::string> heard;
    auto listen = [&](const std::string& who) {
        // The name is captured by value because the parameter is gone once listen returns, while
        // the log outlives the listeners' use. Values are logged as tenths, so 5 becomes "50" and
        // a fraction left by faulty rounding would show.
        slider->onValueChanged().AddListener([&heard, who](float v) { heard.push_back(who + std::to_string(static_cast<int>(v * 10))); });
    };
    listen("old");
    struct Step {
        std::function<void()> act;
        std::vector<std::string> heard;
    };
    const Step steps[] = {
        {[&] { slider->SetValue(5); }, {"old50"}},
        {[&] { slider->SetValue(5); }, {}},
        {[&] { slider->SetValue(20); }, {"old100"}},  // clamped to the maximum
        {[&] { slider->SetValue(-3); }, {"old0"}},
        {[&] { slider->SetValueWithoutNotify(7); }, {}},
        {[&] {
             // Switching to whole numbers is silent here because 7 is whole already; 3.4 is then
             // rounded to 3 before it is stored and reported.
             slider->SetWholeNumbers(true);  // 7 stays 7
             slider->SetValue(3.4f);
         },
         {"old30"}},
        // A settings panel sets the value, then replaces the listeners: the old one hears that change.
        {[&] {
             // The change has to be delivered inside SetValue. If it waited for a later frame, the
             // old listener would be gone by then and "new40" would be heard in place of "old40".
             slider->SetValue(4);
             slider->onValueChanged().RemoveAllListeners();
             listen("new");
         },
         {"old40"}},
        {[&] { slider->SetValue(6); }, {"new60"}},
        {[&] { Tap({200 - 100 + 50, 150}); }, {"new30"}},  // pressed a quarter along: 2.5, whole: 3
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        heard.clear();
        steps[i].act();
        EXPECT_EQ(heard, steps[i].heard) << "step " << i;
    }
    // The handle is placed by its anchor, the value's share of the range: 3 of 10 gives 0.3.
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.3f);
}

TEST_F(ControlsTest, InputFieldsLimitAndFilterWhatIsTyped) {
    auto* rt = MakeRect("Input", root(), {200, 40});
    auto* field = rt->object()->AddComponent<InputField>();
    field->SetTargetGraphic(rt->object()->AddComponent<Image>());
    auto* label = MakeRect("Text", rt->object(), {190, 30})->object()->AddComponent<Text>();
    auto* placeholder = MakeRect("Placeholder", rt->object(), {190, 30})->object()->AddComponent<Text>();
    placeholder->SetText("Your name");
    field->SetTextComponent(label);
    field->SetPlaceholder(placeholder);
    std::vector<std::string> changes, ended;
    field->onValueChanged().AddListener([&](std::string t) { changes.push_back(t); });
    field->onEndEdit().AddListener([&](std::string t) { ended.push_back(t); });

    // The limit is in characters and cuts text set by code too.
    field->SetCharacterLimit(5);
    // The "Å" takes two bytes in UTF-8, so a limit counted in bytes would stop at "Åles"; counted
    // in characters it keeps five, "Ålesu".
    field->SetText("Ålesund-by");
    EXPECT_EQ(field->text(), "Ålesu");
    EXPECT_EQ(label->text(), "Ålesu");
    EXPECT_FALSE(placeholder->enabled());
    field->SetText("");
    EXPECT_TRUE(placeholder->enabled());

    // Letters and digits only, as the name dialog asks.
    field->SetCharacterLimit(6);
    // The validator sees one code point at a time and returns the character to insert, or 0 to
    // drop it. The emoji therefore arrives as a single character and is dropped whole.
    field->SetOnValidateInput([](const std::string&, int, char32_t c) -> char32_t { return IsLetterOrDigit(c) ? c : 0; });
    Tap({200, 150});
    ASSERT_TRUE(field->isFocused());
    // The text carries over from case to case, so each expected text is everything accepted so
    // far. In the last case x and y fill places five and six, and z finds no room.
    struct Case {
        std::string typed, text;
    };
    const Case cases[] = {
        {"a b", "ab"}, {"-é", "abé"}, {"9\U0001F600!", "abé9"}, {"xyz", "abé9xy"},  // the limit stops at six
    };
    for (const Case& c : cases) {
        InputFeed::Text(c.typed);
        Frames(1);
        EXPECT_EQ(field->text(), c.text) << c.typed;
    }
    // Removing the y also makes room under the limit of six for the Z typed further down.
    InputFeed::KeyTap(Key::Backspace);
    Frames(2);
    EXPECT_EQ(field->text(), "abé9x");
    // Moves the caret to the front, which shows that typed text goes in at the caret and is not
    // simply appended.
    InputFeed::KeyTap(Key::Home);
    Frames(2);
    InputFeed::Text("Z");
    Frames(1);
    EXPECT_EQ(field->text(), "Zabé9x");
    InputFeed::KeyTap(Key::Return);
    Frames(2);
    EXPECT_FALSE(field->isFocused());
    // Return ends the edit exactly once. The size is asserted first because the next line reads
    // the first element.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "Zabé9x");
    InputFeed::Text("q");
    Frames(1);
    EXPECT_EQ(field->text(), "Zabé9x");  // not focused: typing goes nowhere
    EXPECT_EQ(changes.back(), "Zabé9x");

    // Pasting passes the same filter; pressing elsewhere ends the edit.
    field->SetText("");
    // The field was full at six characters, so it is emptied first; otherwise the limit would
    // refuse the pasted text whatever the filter did. The space in "x y" is dropped and "xy"
    // remains.
    Clipboard::SetText("x y");
    Tap({200, 150});
    // Control stays down until the frames that handle V have run, so that V is taken as the paste
    // shortcut and not as a typed letter.
    InputFeed::KeyDown(Key::LeftControl);
    InputFeed::KeyTap(Key::V);
    Frames(2);
    InputFeed::KeyUp(Key::LeftControl);
    EXPECT_EQ(field->text(), "xy");
    Tap({5, 5});
    EXPECT_FALSE(field->isFocused());
    // The clipboard is reached through static calls and does not belong to the fixture's objects,
    // so the text put there is cleared before another test runs.
    Clipboard::Reset();
}

TEST_F(ControlsTest, DropdownsShowTheirOptionsAndReportAPick) {
    auto* rt = MakeRect("Dropdown", root(), {200, 30}, {0, 100});
    auto* dropdown = rt->object()->AddComponent<Dropdown>();
    dropdown->SetTargetGraphic(rt->object()->AddComponent<Image>());
    auto* caption = MakeRect("Label", rt->object(), {190, 30})->object()->AddComponent<Text>();
    // The list template: an inactive panel below, with one item of 30 units.
    auto* tmpl = MakeRect("Template", rt->object(), {200, 30}, {0, -30});
    auto* content = MakeRect("Content", tmpl->object(), {200, 30});
    auto* item = MakeRect("Item", content->object(), {200, 30});
    item->object()->AddComponent<Image>();
    // The list shows a copy of this item for each option. The copies are toggles, which is how the
    // test can ask which entry is marked as the current one.
    auto* itemToggle = item->object()->AddComponent<Toggle>();
    auto* itemLabel = MakeRect("Item Label", item->object(), {190, 30})->object()->AddComponent<Text>();
    itemToggle->SetGraphic(itemLabel);
    tmpl->object()->SetActive(false);
    dropdown->SetTemplate(tmpl);
    dropdown->SetCaptionText(caption);
    dropdown->SetItemText(itemLabel);
    dropdown->AddOptions({"English", "日本語", "Русский"});
    std::vector<int> heard;
    dropdown->onValueChanged().AddListener([&](int v) { heard.push_back(v); });
    // Adding the options fills the caption at once with the option at value 0, before anything has
    // been picked.
    EXPECT_EQ(caption->text(), "English");

    Tap({200, 250});  // the caption, 100 above the centre
    ASSERT_TRUE(dropdown->IsExpanded());
    // The items exist while the list is open, so they are fetched after the tap. The size is
    // asserted before items[2] is read.
    auto items = dropdown->ListItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0]->isOn());
    EXPECT_EQ(items[2]->GetComponentInChildren<Text>()->text(), "Русский");
    // The first item lies where the template does, 30 below the caption at y = 220, and the others
    // follow in steps of 30: 190, then 160 for the third.
    Tap({200, 250 - 30 - 60});  // the third item
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text(), "Русский");
    // Opening the list reports nothing; the single entry comes from the pick.
    EXPECT_EQ(heard, std::vector<int>{2});
    // A press beside the open list closes it and changes nothing.
    Tap({200, 250});
    ASSERT_TRUE(dropdown->IsExpanded());
    Tap({390, 10});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->value(), 2);  // clamped to the last option: no change
    EXPECT_EQ(heard.size(), 1u);
}

// A scroll view of 100 × 100 onto 400 units of content anchored at its top.
struct ScrollSetup {
    ScrollRect* scroll;
    // With the pivot at the top edge, its anchored y is the distance scrolled down from the top.
    RectTransform* content;
    Scrollbar* bar;
};

ScrollSetup MakeScroll(UiTest& t, Object* root, float contentHeight) {
    auto* view = UiTest::MakeRect("Scroll View", root, {100, 100});
    view->object()->AddComponent<Image>();
    view->object()->AddComponent<RectMask2D>();
    auto* content = UiTest::MakeRect("Content", view->object(), {});
    // The anchors span the view's top edge, so the content is as wide as the view, and the y of
    // its size delta is its whole height.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, contentHeight});
    auto* scroll = view->object()->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    auto* barRect = UiTest::MakeRect("Scrollbar", root, {10, 100}, {60, 0});
    auto* slide = UiTest::MakeRect("Sliding Area", barRect->object(), {});
    slide->Stretch();
    auto* handle = UiTest::MakeRect("Handle", slide->object(), {});
    auto* bar = barRect->object()->AddComponent<Scrollbar>();
    bar->SetHandleRect(handle);
    scroll->SetVerticalScrollbar(bar);
    (void)t;
    // The pointers are for access only; the objects belong to the tree under root.
    return {scroll, content, bar};
}

TEST_F(ControlsTest, ScrollViewsMoveByPositionWheelAndDrag) {
    auto s = MakeScroll(*this, root(), 400);
    // No frame has run yet, so the layout is brought up to date by hand before positions and the
    // bar's size are read. The bar's size is the visible share, 100 / 400.
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(s.scroll->verticalNormalizedPosition(), 1.0f);  // at the top
    EXPECT_FLOAT_EQ(s.bar->size(), 0.25f);
    // Position 1 is the top and 0 the bottom. The content can travel 400 - 100 = 300 units, so its
    // y is (1 - position) × 300; a position of 0.25 gives 225. The last case leaves it off the
    // top, so that moving the bar to 1 below is a real change.
    struct Case {
        float position, contentY;
    };
    for (Case c : {Case{0, 300}, Case{0.5f, 150}, Case{1, 0}, Case{0.25f, 225}}) {
        s.scroll->SetVerticalNormalizedPosition(c.position);
        EXPECT_FLOAT_EQ(s.content->anchoredPosition().y, c.contentY);
        EXPECT_FLOAT_EQ(s.bar->value(), c.position);
    }
    // The scroll bar moves the content.
    s.bar->SetValue(1);
    EXPECT_FLOAT_EQ(s.content->anchoredPosition().y, 0);
    // The wheel turned toward the user shows what is below, never past the end.
    InputFeed::PointerMove({200, 150});
    // Two steps of the wheel move 60 units, 30 for each step.
    InputFeed::Scroll({0, -2});
    Frames(2);
    EXPECT_FLOAT_EQ(s.content->anchoredPosition().y, 60);
    // Each turn asks for 150 units, so the end at 300 is reached on the second one and the
    // remaining turns must leave the content there.
    for (int i = 0; i < 10; ++i) InputFeed::Scroll({0, -5}), Frames(1);
    EXPECT_FLOAT_EQ(s.content->anchoredPosition().y, 300);
    // Dragging up by 40 pixels moves the content with the finger.
    s.scroll->SetInertia(false);
    // Inertia is off so that the content rests where the finger leaves it. From the top, a drag
    // from y = 130 to y = 170 gives exactly 40.
    s.scroll->SetVerticalNormalizedPosition(1);
    InputFeed::PointerDown({200, 130});
    Frames(1);
    for (float y = 140; y <= 170; y += 10) InputFeed::PointerMove({200, y}), Frames(1);
    InputFeed::PointerUp({200, 170});
    Frames(2);
    EXPECT_FLOAT_EQ(s.content->anchoredPosition().y, 40);
    // Content shorter than the view stays at the top.
    s.content->SetSizeDelta({0, 50});
    // Position 0 asks for the bottom. Taken literally, that would put the content at 50 - 100 =
    // -50, pulling it away from the view's top edge.
    s.scroll->SetVerticalNormalizedPosition(0);
    Frames(1);
    EXPECT_FLOAT_EQ(s.content->anchoredPosition().y, 0);
}

// An item of the list that shows its entry's number.
class NumberItem : public Behaviour, public IVirtualListItem {
public:
    NumberItem() = default;
    // Copies the label reference as it stands, still pointing at the template's label until
    // RemapReferences runs. The update counter is left out, so it starts at 0 in the copy.
    NumberItem(const NumberItem& o) : Behaviour(o), label(o.label) {}
    Component* Clone(Object& target) const override { return target.AddComponent<NumberItem>(*this); }
    // Swaps the copied reference for the matching label in the new item. Without it the shown
    // items would all write their numbers into the template's label.
    void RemapReferences(const CloneMap& map) override { map(label); }
    void UpdateItem(int index, VirtualList&) override {
        ++updates;
        if (label) label->SetText(std::to_string(index));
    }
    Ref<Text> label;
    int updates = 0;
};

TEST_F(ControlsTest, AVirtualListOfTenThousandKeepsOnlyTheItemsOnScreen) {
    auto s = MakeScroll(*this, root(), 0);
    auto* item = MakeRect("Item", s.content->object(), {100, 30});
    auto* number = item->object()->AddComponent<NumberItem>();
    number->label = MakeRect("Label", item->object(), {100, 30})->object()->AddComponent<Text>();
    auto* list = s.scroll->object()->AddComponent<VirtualList>();
    list->SetViewport(s.scroll->viewport());
    list->SetContent(s.content);
    list->SetItemTemplate(item);
    // The content was made with no height; the list sets it from the count, 10000 × 30 = 300000
    // units.
    list->SetItemCount(10000);
    list->Rebuild();
    EXPECT_FLOAT_EQ(list->ContentHeight(), 300000);
    // The view covers 100 units, starting at (1 - normalized) × (300000 - 100). For 0.5 that is
    // 149950 to 150050, and dividing by 30 gives 4998.3 to 5001.7, so entries 4998 to 5001 show.
    // The return to the top at the end makes the list reuse its items in the other direction.
    struct Case {
        float normalized;
        int first, last;
    };
    const Case cases[] = {{1, 0, 3}, {0.5f, 4998, 5001}, {0, 9996, 9999}, {1, 0, 3}};
    for (const Case& c : cases) {
        s.scroll->SetVerticalNormalizedPosition(c.normalized);
        Frames(1);
        std::vector<int> shown;
        // Taking front and back as the lowest and highest entry relies on shownItems being ordered
        // by index.
        for (auto& [index, o] : list->shownItems()) {
            shown.push_back(index);
            auto* label = o->GetComponentInChildren<Text>();
            EXPECT_EQ(label->text(), std::to_string(index));
            EXPECT_FLOAT_EQ(o->GetComponent<RectTransform>()->anchoredPosition().y, -30.0f * index);
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), c.first) << c.normalized;
        EXPECT_EQ(shown.back(), c.last) << c.normalized;
        // Four entries are on screen in these cases, which leaves room for one spare object.
        EXPECT_LE(list->itemObjectCount(), 5u);  // the items are recycled, never made per entry
    }
    EXPECT_FALSE(item->object()->activeSelf());  // the template itself never shows

    // Padding: room above the first entry and below the last, the entries below the top room.
    list->SetPadding(45, 15);
    list->Rebuild();
    EXPECT_FLOAT_EQ(list->ContentHeight(), 45 + 300000 + 15);
    s.scroll->SetVerticalNormalizedPosition(1);
    Frames(1);
    // At the top the view covers 0 to 100. Entry 0 starts at 45 and entry 1 at 75, while entry 3
    // starts at 135 and is out of sight.
    ASSERT_TRUE(list->shownItems().count(0));
    EXPECT_FLOAT_EQ(list->shownItems().at(0)->GetComponent<RectTransform>()->anchoredPosition().y, -45.0f);
    EXPECT_FALSE(list->shownItems().count(3)) << "the top room takes the place of most of an entry";
    s.scroll->SetVerticalNormalizedPosition(0);
    Frames(1);
    EXPECT_TRUE(list->shownItems().count(9999));
}

// A row template whose behaviour keeps its own label; a copy's behaviour must keep the copy's.
class Row : public Behaviour {
public:
    Row() = default;
    Row(const Row& o) : Behaviour(o), label(o.label), clicks(0) {}
    Component* Clone(Object& target) const override { return target.AddComponent<Row>(*this); }
    // Clone alone would leave the copy holding the template's label, so changing the copy's text
    // would change the template.
    void RemapReferences(const CloneMap& map) override { map(label); }
    void OnClick() { ++clicks; }
    Ref<Text> label;
    int clicks = 0;
};

TEST_F(ControlsTest, ACopyOfATemplatePointsItsFieldsAndListenersIntoTheCopy) {
    auto* button = MakeButton("Template", {100, 40}, {0, 0});
    auto* row = button->object()->AddComponent<Row>();
    row->label = MakeRect("Label", button->object(), {90, 30})->object()->AddComponent<Text>();
    row->label->SetText("template");
    // The listener is stored as a target object and a method, so a copy can redirect it to its own
    // Row. The lambda below has no such target to redirect.
    button->onClick().AddPersistentListener(row, &Row::OnClick);
    int runtime = 0;
    button->onClick().AddListener([&] { ++runtime; });

    // Instantiating one component copies the whole object it sits on, children included, and
    // returns the matching component of the copy.
    Row* copy = Object::Instantiate(row, &root()->transform());
    ASSERT_NE(copy, nullptr);
    // Checked first because a null label would also differ from the template's and pass the next
    // comparison.
    ASSERT_NE(copy->label.get(), nullptr);
    EXPECT_NE(copy->label.get(), row->label.get());
    EXPECT_TRUE(copy->label->transform().IsChildOf(&copy->transform()));
    copy->label->SetText("copy");
    EXPECT_EQ(row->label->text(), "template");
    auto* copyButton = copy->GetComponent<Button>();
    EXPECT_EQ(copyButton->targetGraphic(), copy->GetComponent<Image>());
    copyButton->Press();
    EXPECT_EQ(copy->clicks, 1);
    EXPECT_EQ(row->clicks, 0);
    EXPECT_EQ(runtime, 0);  // run-time listeners stay with the original
    button->Press();
    EXPECT_EQ(row->clicks, 1);
    EXPECT_EQ(runtime, 1);
}

}  // namespace
