// The story screen as the app builds it: its views, the dialog host, the canvas fit, and the adapter
// between them and the dialogue module.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <map>

#include "app/screens/MenuOverlay.h"
#include "app/screens/StoryScreen.h"
#include "app/screens/UiArt.h"
#include "app/screens/UiKit.h"
#include "content/ContentModule.h"
#include "engine/Engine.h"
#include "platform/WorldFixture.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Input.h"
#include "platform/text/Font.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "support/GoldenImage.h"
#include "text/I18N.h"
#include "text/JapaneseLineBreaker.h"
#include "ui/NoBreakSpaces.h"
#include "ui/dialogs/ModalMessage.h"
#include "ui/menu/MenuUI.h"
#include "ui/story/GameUIAdapter.h"
#include "ui/story/GameUIView.h"
#include "util/Utf8.h"

namespace player {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class StoryScreenTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Engine::ResetForTests();
        ContentModule::ResetForTests();
        I18N::ResetForTests();
        I18N::SetI18N(app::StoryScreenTexts());
        view = app::BuildGameUI();
        box = view->_textBox.get();
        modal = view->_modal.get();
    }
    void TearDown() override {
        adapter.reset();
        WorldTest::TearDown();
        ContentModule::ResetForTests();
        I18N::ResetForTests();
        Engine::ResetForTests();
        platform::Screen::Reset();
        platform::Input::Reset();
    }
    // The screen as the cameras draw it now.
    static std::vector<uint8_t> Screen() {
        platform::Camera::RenderAll();
        const auto& s = platform::Graphics::screen();
        return std::vector<uint8_t>(s->data(), s->data() + static_cast<size_t>(s->width()) * s->height() * 4);
    }
    GameUIAdapter& Adapter() {
        if (!adapter) adapter = std::make_unique<GameUIAdapter>();
        return *adapter;
    }
    std::string Shown() const { return box->activeText()->text(); }

    GameUIView* view = nullptr;
    GameTextUI* box = nullptr;
    GameModalUI* modal = nullptr;
    std::unique_ptr<GameUIAdapter> adapter;
};

// ---- Text box -------------------------------------------------------------------------------------------

TEST_F(StoryScreenTest, A250CharacterLineCompletesInTheFirstFrameWhoseClockReaches2_5Seconds) {
    box->SetTextBoxVisible(true);
    box->SetText(std::string(250, 'a'));
    const float dt = 1.0f / 30.0f;
    // The frame that first reaches 2.5 s on a float clock: that is when the reveal is done.
    int expected = 0;
    for (float clock = 0; clock * 100.0f < 250.0f; clock += dt) ++expected;
    ASSERT_EQ(expected, 76);
    Frames(expected - 1, dt);
    EXPECT_TRUE(box->IsTyping());
    EXPECT_EQ(Shown().find("<color=#00000000>"), 249u);  // the last character is still hidden
    Frames(1, dt);
    EXPECT_FALSE(box->IsTyping());
    EXPECT_EQ(Shown(), std::string(250, 'a'));
}

TEST_F(StoryScreenTest, TheTextBoxTypesShowsWholeAndCompletesAsTold) {
    box->SetTextBoxVisible(true);
    const std::string line = "One <b>bold</b> word.";
    box->SetText(line);
    EXPECT_TRUE(box->IsTyping());
    EXPECT_EQ(Shown(), "");
    Frames(2, 0.03f);  // six characters: the tag kept, the rest laid out invisibly
    EXPECT_EQ(Shown(), "One <b>bo</b><color=#00000000>ld word.</color>");
    EXPECT_TRUE(box->CompleteText());
    EXPECT_EQ(Shown(), line);
    EXPECT_FALSE(box->CompleteText());

    box->SetText(line);  // hiding the box mid-reveal leaves the whole line
    Frames(1, 0.02f);
    box->SetTextBoxVisible(false);
    EXPECT_EQ(Shown(), line);
    EXPECT_FALSE(box->IsTyping());

    box->SetTextBoxVisible(true);
    box->UseTypeAnimation = false;
    box->SetText("At once.");
    EXPECT_EQ(Shown(), "At once.");
    EXPECT_FALSE(box->CompleteText());
}

TEST_F(StoryScreenTest, TheNamePlateKeepsANameWholeAndFitsItsWidth) {
    box->SetTextBoxVisible(true);
    box->SetSpeaker("Old Mara");
    EXPECT_EQ(box->_speaker->text(), NoBreakSpaces("Old Mara"));
    EXPECT_EQ(box->_speaker->text(), "Old\u00A0Mara");
    EXPECT_TRUE(box->_speakerBox->object()->activeSelf());
    float plate = box->_speakerBg->rectTransform()->rect().width;
    EXPECT_EQ(plate, GameTextUI::defaultPlateWidth);  // a short name keeps the plate's width
    EXPECT_FALSE(box->_speaker->resizeTextForBestFit());

    box->SetSpeaker(std::string(60, 'W'));  // far wider than its box: the plate stops there, the name shrinks
    EXPECT_EQ(box->_speakerBg->rectTransform()->rect().width, box->_speakerBox->rect().width);
    EXPECT_TRUE(box->_speaker->resizeTextForBestFit());

    box->SetSpeaker("");
    EXPECT_FALSE(box->_speakerBox->object()->activeSelf());
}

// With the text box's opacity at 0 the name plate fades with it, and the name keeps a light outline, so it
// reads over the scene (a dusk landscape behind the screen here); at full opacity the plate carries it.
TEST_F(StoryScreenTest, TheNameReadsOverTheSceneAtEveryOpacity) {
    platform::Screen::SetSize(540, 960);
    platform::Object* canvas = view->_canvas->object();
    auto* scene = app::MakeStretched("Scene", &canvas->transform());
    scene->transform().SetAsFirstSibling();
    auto* picture = scene->object()->AddComponent<platform::ui::RawImage>();
    picture->SetTexture(app::art::Landscape(540, 960, 2)->texture());
    picture->SetRaycastTarget(false);
    box->SetTextBoxVisible(true);
    box->SetSpeaker("Old Mara");
    box->SetText("You walk late. The ground has been restless all day.");
    box->CompleteText();
    box->SetBackgroundAlpha(1);
    EXPECT_EQ(box->_speaker->outlineColor().a, 0.0f) << "the plate carries the name";
    box->SetBackgroundAlpha(0);
    EXPECT_EQ(box->_speakerBg->color().a, 0.0f);
    EXPECT_EQ(box->_speaker->outlineColor().a, 1.0f);
    Frames(1);
    platform::Camera::RenderAll();
    EXPECT_TRUE(testsupport::MatchesGolden(*platform::Graphics::screen(), "name_plate_opacity_0", {3, 0.005}));
}

// The line's outline, like the name's, comes up as the box fades: none over the full box, all of it over
// a clear one, in both text layouts.
TEST_F(StoryScreenTest, TheLinesOutlineComesUpAsTheBoxFades) {
    for (float opacity : {1.0f, 0.6f, 0.25f, 0.0f}) {
        SCOPED_TRACE(opacity);
        box->SetBackgroundAlpha(opacity);
        for (platform::ui::Text* text : {box->_text.get(), box->_textJp.get(), box->_speaker.get()}) {
            EXPECT_NEAR(text->outlineColor().a, 1 - opacity, 1e-6f);
            EXPECT_GT(text->outlineDistance(), 0.0f);
        }
        // Dark round the light line, light round the dark name.
        EXPECT_LT(box->_text->outlineColor().r, 0.2f);
        EXPECT_GT(box->_speaker->outlineColor().r, 0.8f);
    }
}

// The backlog button carries a mark of its own, so it is not taken for the menu's three bars: drawn at one
// size, the two marks cover different places. The text box's row of buttons looks as reviewed.
TEST_F(StoryScreenTest, TheBacklogButtonCarriesAMarkOfItsOwn) {
    platform::Screen::SetSize(540, 960);
    MenuUI* menu = app::BuildMenuOverlay();
    // Where a mark covers, on a grid of 24 x 16 cells laid over its picture.
    auto coverage = [](platform::Object* button) {
        std::vector<bool> cells;
        auto* image = button ? button->Find("Icon")->GetComponent<platform::ui::Image>() : nullptr;
        auto* texture = image ? dynamic_cast<platform::Texture2D*>(image->sprite()->texture().get()) : nullptr;
        if (!texture) return cells;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                cells.push_back(texture->GetPixelBilinear((x + 0.5f) / 24, (y + 0.5f) / 16).a > 0.5f);
        return cells;
    };
    auto backlog = coverage(box->object()->Find("BacklogBtn"));
    auto bars = coverage(menu->_buttons->Find("MenuBtn"));
    ASSERT_EQ(backlog.size(), 24u * 16u);
    ASSERT_EQ(bars.size(), backlog.size());
    size_t differ = 0;
    for (size_t i = 0; i < bars.size(); ++i) differ += backlog[i] != bars[i];
    EXPECT_GT(differ, bars.size() / 5) << "the backlog's mark is the menu's";

    box->SetTextBoxVisible(true);
    box->SetText("The valley keeps the last of the light.");
    box->CompleteText();
    Frames(1);
    platform::Camera::RenderAll();
    platform::ui::Canvas::RenderOverlays(platform::Graphics::screen());
    EXPECT_TRUE(testsupport::MatchesGolden(*platform::Graphics::screen(), "text_box_buttons", {3, 0.005}));
}

TEST_F(StoryScreenTest, InTextEntryTheLineIsThePlaceholderAndSubmitHandsOnTheTypedText) {
    std::vector<std::string> sent;
    box->SetTextBoxVisible(true);
    box->SetInputMode([&](const std::string& s) { sent.push_back(s); });
    EXPECT_TRUE(box->_textInputBg->object()->activeSelf());
    EXPECT_FALSE(box->_textBg->object()->activeSelf());
    box->SetText("What is your name?");
    EXPECT_EQ(box->_textInputPlaceholder->text(), "What is your name?");
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(box->IsTyping());
    box->_textInput->SetText("Robin");
    box->OnSubmitBtn();
    box->OnSubmitBtn();  // the callback stays
    EXPECT_THAT(sent, ElementsAre("Robin", "Robin"));
    box->SetInputMode(nullptr);
    EXPECT_TRUE(box->_textBg->object()->activeSelf());
}

TEST_F(StoryScreenTest, TheFixedColumnsLayoutBreaksLinesAndSizesTheFontToFillThem) {
    box->SetTextBoxVisible(true);
    box->SetJapaneseLayout(true);
    EXPECT_TRUE(box->IsJapaneseLayout());
    std::string line;
    for (int i = 0; i < 40; ++i) utf8::Append(line, U'あ' + static_cast<char32_t>(i % 20));
    box->UseTypeAnimation = false;
    box->SetText(line);
    std::string shown = Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2);  // 18, 18 and 4 characters
    // 18 full-width characters fill a line of the element's width.
    float width = box->_textJp->rectTransform()->rect().width;
    float advance = box->_textJp->font()->GetCharacterAdvance(U'\u3042', 16);
    EXPECT_NEAR(box->_textJp->fontSize(), width * 16 / (advance * 18), 1.0);

    // A font that measures nothing (none of its files opens): the size stays.
    auto latin = std::make_shared<platform::Font>(std::vector<platform::FontFamilyFiles>{{"/nonexistent/none.ttf", "", "", "", 0}});
    GameTextUI* other = platform::Object::Instantiate(box)->GetComponent<GameTextUI>();
    other->_textJp->SetFont(latin);
    other->_textJp->SetFontSize(30);
    other->UseTypeAnimation = false;
    other->SetJapaneseLayout(true);
    other->SetText(line);
    EXPECT_EQ(other->_textJp->fontSize(), 30);
}

// ---- Dialog host ----------------------------------------------------------------------------------------

TEST_F(StoryScreenTest, PromptsCloseBeforeTheirAnswerRunsAndAnswerOnce) {
    std::vector<std::string> said;
    modal->ShowYesNoModal("Stay?", "The night is long.", [&] {
        said.push_back("yes");
        modal->ShowMessage("Then", "Rest.", [&] { said.push_back("ok"); });  // opened from the answer
    }, [&] { said.push_back("no"); });
    ASSERT_EQ(modal->entries().size(), 1u);
    EXPECT_TRUE(modal->_confirm->shown());
    EXPECT_EQ(modal->_confirm->_caption->text(), "Stay?");
    modal->_confirm->OnOK();
    modal->_confirm->OnOK();  // the second report runs nothing
    EXPECT_THAT(said, ElementsAre("yes"));
    ASSERT_EQ(modal->entries().size(), 1u);  // the message opened by the answer is the one left
    EXPECT_TRUE(modal->messageView->shown());
    EXPECT_TRUE(modal->BackModal());  // the back key acts as its button
    EXPECT_THAT(said, ElementsAre("yes", "ok"));
    EXPECT_FALSE(modal->HasModal());

    modal->ShowYesNoModal("", "", [&] { said.push_back("yes"); }, [&] { said.push_back("no"); });
    EXPECT_FALSE(modal->_confirm->_caption->object()->activeSelf());  // an empty caption is hidden
    EXPECT_TRUE(modal->BackModal());                                  // the back key answers no
    EXPECT_FALSE(modal->BackModal());
    EXPECT_THAT(said, ElementsAre("yes", "ok", "no"));
}

TEST_F(StoryScreenTest, ABannerFitsItsWidthAndWithoutAPictureOnlyCancels) {
    int ok = 0, cancel = 0;
    modal->ShowBannerModal(nullptr, [&] { ++ok; }, [&] { ++cancel; });
    EXPECT_EQ(cancel, 1);
    EXPECT_FALSE(modal->HasModal());

    auto picture = platform::Texture2D::Create(300, 600);
    ModalAd* ad = modal->_banner.get();
    ad->_rect->SetSizeWithCurrentAnchors(platform::ui::RectTransform::Axis::Horizontal, 600);
    modal->ShowBannerModal(picture, [&] { ++ok; }, [&] { ++cancel; });
    platform::Rect shown = ad->_image->rectTransform()->rect();
    EXPECT_EQ(shown.width, 600);
    EXPECT_EQ(shown.height, 1200);
    ad->OnOK();
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(modal->HasModal());
    EXPECT_EQ(ad->_image->texture(), platform::Texture2D::blackTexture());  // closed: plain black
}

TEST_F(StoryScreenTest, EndDialogsOfferOnlyTheirActionsAndIgnoreTheBackKey) {
    int restarts = 0;
    modal->ShowGameEndModal([&] { ++restarts; }, nullptr, nullptr, nullptr);
    ModalGameEnd* end = modal->_gameEnd.get();
    EXPECT_TRUE(end->shown());
    EXPECT_TRUE(end->_restartChapter->object()->activeSelf());
    for (auto* hidden : {end->_restartEpisode.get(), end->_selectSeason.get(), end->_dramaList.get()})
        EXPECT_FALSE(hidden->object()->activeSelf());
    end->OnRestartChapter();
    end->OnRestartChapter();  // the dialog stays, its button works again
    EXPECT_EQ(restarts, 2);
    EXPECT_FALSE(modal->BackModal());
    EXPECT_TRUE(modal->HasModal());

    modal->ShowChapterEndModal(false, [] {}, nullptr, [] {});
    ModalChapterEnd* chapter = modal->_chapterEnd.get();
    EXPECT_FALSE(chapter->_restartFree->object()->activeSelf());
    EXPECT_TRUE(chapter->_restartTicket->object()->activeSelf());
    EXPECT_TRUE(chapter->_dramaList->object()->activeSelf());
    EXPECT_FALSE(chapter->_continue->object()->activeSelf());
    EXPECT_FALSE(modal->BackModal());
    modal->CloseAllModals();
    EXPECT_FALSE(modal->HasModal());
    EXPECT_FALSE(end->shown());
}

TEST_F(StoryScreenTest, ADialogIsInItsLanguageAndAloneAtItsFirstShow) {
    // Shown between two frames, before any Start has run: what the next frame draws is already right.
    auto label = [](platform::ui::Button* b) { return b->object()->Find("Text")->GetComponent<platform::ui::Text>()->text(); };
    modal->ShowGameEndModal([] {}, nullptr, nullptr, nullptr);
    ModalGameEnd* end = modal->_gameEnd.get();
    EXPECT_EQ(end->_message->text(), *app::StoryScreenTexts().at("GAME_END_MESSAGE"));
    EXPECT_EQ(label(end->_restartChapter.get()), *app::StoryScreenTexts().at("BUTTON_RESTART_CHAPTER"));
    EXPECT_FALSE(modal->messageView->object()->activeInHierarchy());
    for (platform::Object* other : {modal->_confirm->object(), modal->_banner->object(), modal->_chapterEnd->object()})
        EXPECT_FALSE(other->activeInHierarchy());
    modal->CloseAllModals();
    modal->ShowYesNoModal("", "Sure?", [] {}, [] {});
    EXPECT_EQ(modal->_confirm->_confirmText->text(), *app::StoryScreenTexts().at("BUTTON_YES"));
}

TEST_F(StoryScreenTest, MostlyJapaneseMessagesAreLaidOutInSixteenColumns) {
    std::string japanese;
    for (int i = 0; i < 20; ++i) utf8::Append(japanese, U'か' + static_cast<char32_t>(i % 10));
    struct Case {
        std::string message, shown;
    };
    const Case cases[] = {{"A <b>plain</b> message stays as it is.", "A <b>plain</b> message stays as it is."},
                          {"<b>" + japanese + "</b> ok",
                           [&] {
                               std::string s = JapaneseLineBreaker::BreakLines(japanese + " ok", 16);
                               return NoBreakSpaces(s);
                           }()}};
    for (const Case& c : cases) {
        modal->ShowMessage("", c.message, nullptr);
        EXPECT_EQ(modal->messageView->_message->text(), c.shown);
        modal->CloseAllModals();
    }
}

// ---- The view and its canvas ----------------------------------------------------------------------------

TEST_F(StoryScreenTest, TheCanvasFitsTargetsByItsScalerMode) {
    platform::ui::Canvas* canvas = view->_canvas.get();
    auto* scaler = canvas->GetComponent<platform::ui::CanvasScaler>();
    platform::ui::RectTransform* rect = canvas->rectTransform();
    const float ortho = view->_camera->orthographicSize();
    using Mode = platform::ui::CanvasScaler::ScaleMode;
    struct Case {
        Mode mode;
        platform::Vector2 reference;
        float scaleFactor;
        int width, height;
        float rectWidth, rectHeight, scale, depthScale;
    };
    const Case cases[] = {
        {Mode::ScaleWithScreenSize, {1920, 1080}, 1, 1920, 1080, 1920, 1080, 2 * ortho / 1080, 2 * ortho / 1080},
        {Mode::ScaleWithScreenSize, {1080, 1920}, 1, 1080, 1920, 1080, 1920, 2 * ortho / 1920, 2 * ortho / 1920},
        {Mode::ScaleWithScreenSize, {1080, 1920}, 1, 1920, 1080, 1920.0f / 1080 * 1920, 1920, 2 * ortho / 1920, 2 * ortho / 1920},
        // Constant pixel size: the target's pixels over the scale factor, scaled by a fixed 10, flat in depth.
        {Mode::ConstantPixelSize, {1, 1}, 2, 800, 600, 400, 300, 10.0f / (0.5f * 600), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 10000 + c.height);
        scaler->SetUiScaleMode(c.mode);
        scaler->SetReferenceResolution(c.reference);
        scaler->SetScaleFactor(c.scaleFactor);
        view->FitCanvasToTarget(c.width, c.height);
        EXPECT_FLOAT_EQ(rect->rect().width, c.rectWidth);
        EXPECT_FLOAT_EQ(rect->rect().height, c.rectHeight);
        EXPECT_FLOAT_EQ(canvas->transform().localScale().x, c.scale);
        EXPECT_FLOAT_EQ(canvas->transform().localScale().z, c.depthScale);
    }
    // Any other mode: the error, and the canvas as it was.
    platform::Rect before = rect->rect();
    scaler->SetUiScaleMode(Mode::ConstantPhysicalSize);
    view->FitCanvasToTarget(640, 480);
    EXPECT_TRUE(log.HasLine("Canvas Scaler mode not supported."));
    EXPECT_EQ(rect->rect(), before);
}

TEST_F(StoryScreenTest, ACaptureCompletesTheLineAndLeavesTheScreenAsItWas) {
    const std::string line = "The ground has been <b>restless</b> all day, and the river is rising.";
    Adapter().ShowText("Old Mara", line);
    Adapter().SetTextBoxVisible(true);
    Frames(3, 0.05f);
    ASSERT_FALSE(Adapter().IsTextComplete());
    auto target = platform::RenderTexture::Create(1920, 1080);
    Adapter().SetRenderTarget(target.get());
    EXPECT_TRUE(Adapter().IsTextComplete());  // the capture shows the whole line
    EXPECT_EQ(Shown(), line);
    EXPECT_GT(target->GetPixel(960, 150).a, 0);  // the text box was drawn into it

    // Before and after a capture of another shape, the screen is the same to the pixel.
    std::vector<uint8_t> before = Screen();
    Adapter().SetRenderTarget(target.get());
    EXPECT_TRUE(Screen() == before) << "a capture left the canvas fitted to its target";
    Adapter().SetRenderTarget(nullptr);  // no target: nothing happens
    EXPECT_TRUE(Screen() == before);
}

// ---- The adapter ----------------------------------------------------------------------------------------

// Prices by purchase id; a purchase takes the price away (owned), refuses, or leaves it as it was.
class Shop : public IGameUIHost {
public:
    enum class Purchases { Succeed, Refuse, StayPriced };
    std::map<std::string, int> prices;
    Purchases purchases = Purchases::Succeed;
    std::vector<std::string> journal;
    std::string backlog;

    int GetPrice(const ProtectedValue<std::string>& id) override {
        auto it = prices.find(id.Get());
        journal.push_back("price(" + id.Get() + ")");
        return it == prices.end() ? 0 : it->second;
    }
    void Purchase(const ProtectedValue<std::string>& id, std::function<void()> onSuccess) override {
        journal.push_back("buy(" + id.Get() + ")");
        if (purchases == Purchases::Refuse) return;
        if (purchases == Purchases::Succeed) prices.erase(id.Get());
        onSuccess();
    }
    std::string GetBacklogText() override { return backlog; }
    void OnTextBoxVisible(bool v) override { journal.push_back(std::string("box(") + (v ? "1" : "0") + ")"); }
    void OnQuestionsVisible(bool v) override { journal.push_back(std::string("questions(") + (v ? "1" : "0") + ")"); }
    void OnBacklogVisible(bool v) override { journal.push_back(std::string("backlog(") + (v ? "1" : "0") + ")"); }
};

TEST_F(StoryScreenTest, APremiumChoiceIsBoughtThenPricedAgainBeforeItIsPicked) {
    Shop shop;
    shop.prices["key"] = 30;
    Adapter().host = &shop;
    struct Case {
        Shop::Purchases purchases;
        std::vector<std::string> afterTwoTaps;
        int picks;
    };
    const Case cases[] = {
        // Bought at the first tap, then free: picked; the second tap picks again.
        {Shop::Purchases::Succeed, {"price(key)", "buy(key)", "price(key)", "price(key)"}, 2},
        // Refused: never picked; every tap asks again.
        {Shop::Purchases::Refuse, {"price(key)", "buy(key)", "price(key)", "buy(key)"}, 0},
        // Still priced after a purchase: no second purchase without a new tap.
        {Shop::Purchases::StayPriced, {"price(key)", "buy(key)", "price(key)", "price(key)", "buy(key)", "price(key)"}, 0},
    };
    for (const Case& c : cases) {
        shop.prices["key"] = 30;
        shop.purchases = c.purchases;
        int picks = 0;
        Adapter().ClearQuestions();
        Adapter().AddQuestion("Open the locked gate", "key", "", [&] { ++picks; });
        QuestionUI* questions = view->_questions.get();
        ASSERT_EQ(questions->choices().size(), 1u);
        EXPECT_EQ(questions->choices()[0]->_priceText->text(), "30");  // drawn from the premium template
        shop.journal.clear();
        questions->choices()[0]->OnClick();
        questions->choices()[0]->OnClick();
        EXPECT_EQ(shop.journal, c.afterTwoTaps);
        EXPECT_EQ(picks, c.picks);
    }
    // No host: every choice is free.
    Adapter().host = nullptr;
    int picks = 0;
    Adapter().AddQuestion("Walk on", "key", "", [&] { ++picks; });
    view->_questions->choices().back()->OnClick();
    EXPECT_EQ(picks, 1);
}

TEST_F(StoryScreenTest, TheBacklogOpensOnlyWithTextAndTellsTheHost) {
    Shop shop;
    Adapter().host = &shop;
    for (std::string blank : {"", " \n\t ", "\u3000\u00A0"}) {
        shop.backlog = blank;
        shop.journal.clear();
        view->OnBacklogBtn();
        EXPECT_THAT(shop.journal, ElementsAre("backlog(0)"));
        EXPECT_FALSE(view->_backlog->visible());
    }
    shop.backlog = "Old Mara: You walk late.\n";
    shop.journal.clear();
    view->OnBacklogBtn();
    EXPECT_THAT(shop.journal, ElementsAre("backlog(1)"));
    EXPECT_TRUE(Adapter().IsBacklogShown());
    Frames(2);
    view->_backlog->OnClose();
    EXPECT_THAT(shop.journal, ElementsAre("backlog(1)", "backlog(0)"));
}

// The backlog as the player reads it over the story and the menu: the advert button hidden while it is
// open (and back after), the first line clear of the panel's top, lines as wide as the panel, each entry
// apart from the next.
TEST_F(StoryScreenTest, TheBacklogReadsAcrossItsPanelWithTheAdvertButtonHidden) {
    platform::Screen::SetSize(540, 960);
    app::BuildEventSystem();
    MenuUI* menu = app::BuildMenuOverlay();
    menu->ShowVideoButton([] {});
    Shop shop;
    Adapter().host = &shop;
    shop.backlog =
        "The valley keeps the last of the light. Far below, the river sounds louder than it did this morning.\n"
        "Night comes quickly in the hills. A lantern bobs up the path: Old Mara, leaning on her stick.\n"
        "Old Mara: You walk late, Wren. The ground has been <b>restless</b> all day.\n"
        "Old Mara: The <color=#8fd8ff>river path</color> is quick, if the water lets you pass.\n";
    Frames(1);
    EXPECT_TRUE(menu->_videoBtn->object()->activeInHierarchy());
    view->OnBacklogBtn();
    Frames(3);
    EXPECT_FALSE(menu->_videoBtn->object()->activeInHierarchy());
    platform::Camera::RenderAll();
    platform::ui::Canvas::RenderOverlays(platform::Graphics::screen());
    EXPECT_TRUE(testsupport::MatchesGolden(*platform::Graphics::screen(), "backlog_open", {3, 0.005}));
    view->_backlog->OnClose();
    Frames(1);
    EXPECT_TRUE(menu->_videoBtn->object()->activeInHierarchy());
}

TEST_F(StoryScreenTest, TheAdapterNeedsTheScreenAndDrivesItsParts) {
    platform::Destroy(view->object());
    Frames(1);
    EXPECT_THROW(GameUIAdapter(), Error);

    GameUIView* screen = app::BuildGameUI();
    Shop shop;
    Adapter().host = &shop;
    EXPECT_EQ(ContentModule::view(), adapter.get());  // attached, with the box and marker hidden
    EXPECT_FALSE(screen->_textBox->object()->activeSelf());
    Adapter().SetTextBoxVisible(true);
    Adapter().SetWaitIndicator(true);
    Adapter().SetAutoIndicator(true);
    EXPECT_TRUE(screen->_textBox->_readyIcon->object()->activeSelf());
    EXPECT_TRUE(screen->_textBox->_autoOnBtn->object()->activeSelf());
    EXPECT_FALSE(screen->_textBox->_autoOffBtn->object()->activeSelf());
    Adapter().SetTextBackgroundAlpha(1.5f);
    EXPECT_EQ(screen->_textBox->_textBg->color().a, 1.0f);
    Adapter().SetJapanese(true);
    EXPECT_TRUE(Adapter().IsJapanese());
    EXPECT_TRUE(screen->_questions->japanese);
    EXPECT_EQ(Adapter().GetRenderDepth(), 10);
    EXPECT_THAT(shop.journal, ElementsAre("box(1)"));
    adapter.reset();
    EXPECT_EQ(ContentModule::view(), nullptr);  // detached as it goes
}

}  // namespace
}  // namespace player
