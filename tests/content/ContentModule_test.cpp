// The dialogue module in the real engine and timeline, with a view and a host that write what they are told.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "content/ContentModule.h"
#include "engine/EngineFixture.h"
#include "flow/General.h"
#include "platform/core/Time.h"
#include "platform/graphics/PngWriter.h"
#include "platform/graphics/Texture.h"
#include "platform/services/OpenUrl.h"
#include "storage/resources/LocalFolderProvider.h"
#include "support/TestSupport.h"
#include "util/Utf8.h"

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Writes every call into the journal as "view:<Call>(...)"; a shown line types until CompleteText unless
// `instant`, and every callback is kept for the test to run.
class RecordingView : public IContentView {
public:
    explicit RecordingView(Journal& journal) : journal_(journal) {}
    bool instant = false;
    bool typing = false;
    std::vector<std::function<void()>> choices, oks, yeses, nos, cancels;

    void SetTextBoxVisible(bool v) override {
        if (!v) typing = false;
        Note("Box(" + std::string(v ? "1" : "0") + ")");
    }
    void ShowText(const std::string& speaker, const std::string& text) override {
        typing = !instant;
        Note("Show(" + speaker + "|" + text + ")");
    }
    void SetTextBackgroundAlpha(float a) override { Note("Alpha(" + FormatFloat(a) + ")"); }
    void CompleteText() override {
        if (typing) Note("Complete");
        typing = false;
    }
    bool IsTextComplete() override { return !typing; }
    void SetAutoIndicator(bool on) override { Note(std::string("Auto(") + (on ? "1" : "0") + ")"); }
    void SetWaitIndicator(bool ready) override { Note(std::string("Ready(") + (ready ? "1" : "0") + ")"); }
    void ClearQuestions() override {
        choices.clear();
        Note("ClearQuestions");
    }
    void AddQuestion(const std::string& text, const std::string& id, const std::string& label,
                     std::function<void()> onChoice) override {
        choices.push_back(std::move(onChoice));
        Note("Question(" + text + "|" + id + "|" + label + ")");
    }
    void HideModals() override { Note("HideModals"); }
    void ShowMessageModal(const std::string& title, const std::string& text, std::function<void()> onOK) override {
        oks.push_back(std::move(onOK));
        Note("Message(" + title + "|" + text + ")");
    }
    void ShowYesNoModal(const std::string& title, const std::string&, std::function<void()> onYes,
                        std::function<void()> onNo) override {
        yeses.push_back(std::move(onYes));
        nos.push_back(std::move(onNo));
        Note("YesNo(" + title + ")");
    }
    void ShowBannerModal(std::shared_ptr<platform::Texture> image, std::function<void()> onOK,
                         std::function<void()> onCancel) override {
        oks.push_back(std::move(onOK));
        cancels.push_back(std::move(onCancel));
        Note("Banner(" + std::to_string(image ? image->width() : 0) + ")");
    }

private:
    void Note(const std::string& s) { journal_.Add("view:" + s); }
    Journal& journal_;
};

class RecordingHost : public IContentHost {
public:
    explicit RecordingHost(Journal& journal) : journal_(journal) {}
    bool agree = true;
    bool finishChats = false;
    std::function<void()> chatDone;

    void OnInput(const std::string& next) override { Note("Input(" + next + ")"); }
    bool OnChoice(const std::string& command, const std::string& next, const std::string& purchase) override {
        Note("Choice(" + command + ">" + next + "|" + purchase + ")");
        return agree;
    }
    void OnChapterEnd(const std::string& id) override { Note("ChapterEnd(" + id + ")"); }
    void OnJumpToChapter(const std::string& id, const std::string& chapter) override {
        Note("JumpToChapter(" + id + ">" + chapter + ")");
    }
    void OnEpisodeEnd(const std::string& id) override { Note("EpisodeEnd(" + id + ")"); }
    void OnPausedChanged(bool paused) override { Note(std::string("Paused(") + (paused ? "1" : "0") + ")"); }
    void OpenAIChat(const std::string& id, const std::string&, const std::string& profile, int affection,
                    const std::string&, std::function<void(const std::string&)>, std::function<void()> onDone) override {
        Note("Chat(" + id + "|" + profile + "|" + std::to_string(affection) + ")");
        chatDone = onDone;
        if (finishChats) onDone();
    }
    void OpenAIYesNoChat(const std::string& id, const std::string&, const std::string&, int, const std::string&,
                         std::function<void(const std::string&)>, std::function<void(bool)> onResult) override {
        Note("YesNoChat(" + id + ")");
        onResult(true);
    }

private:
    void Note(const std::string& s) { journal_.Add("host:" + s); }
    Journal& journal_;
};

template <class T>
std::shared_ptr<T> Make(std::string id, float time) {
    auto c = std::make_shared<T>();
    c->id = std::move(id);
    c->startTime = time;
    return c;
}

std::shared_ptr<Choice> MakeChoice(std::string id, std::string text, std::string next, std::string condition = "") {
    auto c = Make<Choice>(std::move(id), 0);
    c->text = std::move(text);
    c->nextID = std::move(next);
    c->condition = std::move(condition);
    return c;
}

class ContentModuleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PendingLoads::DelayFrames() = 0;
        platform::Object::Create("General")->AddComponent<General>();
        content = platform::Object::Create("Content")->AddComponent<ContentModule>();
        ContentModule::SetView(&view);
        ContentModule::host = &host;
        after.accepts = [](const Command& c) { return dynamic_cast<const Step*>(&c) != nullptr; };
        after.journalUpdates = false;
        Engine::RegisterModule(&after, false, 0);
        journal.Clear();
    }
    void TearDown() override {
        ContentModule::ResetForTests();
        platform::UrlOpener::Reset();
        EngineTest::TearDown();
    }
    void Play(std::vector<std::shared_ptr<Chapter::CommandState>> states) {
        Engine::SetChapter(MakeChapter("c", std::move(states)), nullptr);
        Engine::Load(std::nullopt, nullptr);
        Frames(3);
    }
    static void Tap() {
        platform::InputFeed::Tap({500, 500});
        Frames(2);
    }
    static void Key(platform::Key key) {
        platform::InputFeed::KeyTap(key);
        Frames(2);
    }
    std::vector<std::string> Of(const std::string& who) const { return journal.With(who); }
    bool Fired(const std::string& step) const {
        for (auto& l : journal.lines)
            if (l == "after:Fire(" + step + ")") return true;
        return false;
    }

    ContentModule* content = nullptr;
    RecordingView view{journal};
    RecordingHost host{journal};
    Module<1> after{journal, "after"};
};

TEST_F(ContentModuleTest, ATapCompletesTypingAndTheNextJumpsAfterTheHostHearsIt) {
    auto tail = Make<Text>("tail", 0);
    tail->text = "no wait behind me";
    Play({State("s1", {MakeLine("l1", 0, "hello"), tail})});
    EXPECT_THAT(Of("view:"), ElementsAre("view:Show(Ann|hello)", "view:Box(1)"));
    EXPECT_FALSE(content->IsCapturingInput());

    Tap();  // completes the line, consumed: the module behind it hears nothing
    EXPECT_THAT(Of("view:Complete"), ElementsAre("view:Complete"));
    EXPECT_THAT(Of("after:Input"), IsEmpty());
    EXPECT_THAT(Of("view:Ready"), ElementsAre("view:Ready(1)"));

    journal.Clear();
    Tap();  // at the wait: the host first, then the jump to the next line
    ASSERT_GE(journal.lines.size(), 2u);
    EXPECT_EQ(journal.lines[0], "host:Input(tail)");
    EXPECT_THAT(journal.lines, Contains("view:Show(|no wait behind me)"));
    // The old line's ready marker goes before the new line shows, never over it.
    auto at = [&](const std::string& line) {
        return std::find(journal.lines.begin(), journal.lines.end(), line) - journal.lines.begin();
    };
    EXPECT_LT(at("view:Ready(0)"), at("view:Show(|no wait behind me)"));
    EXPECT_THAT(Of("after:Input"), IsEmpty());

    // A finished line with no wait behind it: the tap goes on to the next module.
    journal.Clear();
    Tap();
    EXPECT_THAT(Of("after:Input"), IsEmpty());  // completed the typing
    Tap();
    EXPECT_EQ(Of("after:Input").size(), 1u);
}

TEST_F(ContentModuleTest, AutoAdvanceWaitsByTheLinesLengthInUtf16Units) {
    struct Case {
        std::string line;
        float seconds;
    };
    // Speed 1: at least 1 s, 0.01 s per unit. The clef is two UTF-16 units.
    const Case cases[] = {{std::string(10, 'a'), 1.0f}, {std::string(300, 'a'), 3.0f},
                          {std::string(100, 'a') + std::string(100, 'b'), 2.0f},
                          {std::string(150, 'a') + "\U0001D11E\U0001D11E" + std::string(46, 'a'), 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.size());
        journal.Clear();
        view.instant = true;
        PlaybackSettings settings;
        settings.autoModeSpeed = 1.0f;
        Engine::ApplySettings(&settings);
        Engine::SetAutoMode(true, true, true);
        Engine::SetChapter(MakeChapter("c", {State("s1", {MakeLine("l1", 0, c.line), MakeStep("next", 0)})}), nullptr);
        Engine::Load(std::nullopt, nullptr);
        const float dt = 0.125f;  // exact in binary, so the timer meets 0 on a frame
        int frames = 0, shownAt = Of("view:Show").empty() ? -1 : 0;
        while (Of("host:Input").empty() && frames < 100) {
            Frames(1, dt);
            ++frames;
            if (shownAt < 0 && !Of("view:Show").empty()) shownAt = frames;
        }
        ASSERT_THAT(Of("host:Input"), ElementsAre("host:Input(next)"));
        // Within a frame: the timer runs down from the frame the line shows in (by that frame's time
        // too), and the batch's first step may fall in the load or in the first frame.
        float waited = static_cast<float>(frames - shownAt) * dt;
        EXPECT_GE(waited, c.seconds - dt);
        EXPECT_LE(waited, c.seconds + dt);
    }
}

TEST_F(ContentModuleTest, PausedFromTheTextBoxATapOrEscapeResumes) {
    Play({State("s1", {MakeLine("l1", 0, "hello")})});
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "tap");
        journal.Clear();
        content->Pause();
        EXPECT_TRUE(Engine::IsPaused());
        Frames(1);
        EXPECT_THAT(Of("view:Box"), ElementsAre("view:Box(0)"));  // the box hides while paused
        if (escape)
            Key(platform::Key::Escape);
        else
            Tap();
        EXPECT_FALSE(Engine::IsPaused());
        EXPECT_THAT(Of("host:Paused"), ElementsAre("host:Paused(1)", "host:Paused(0)"));
        EXPECT_THAT(Of("view:Box"), ElementsAre("view:Box(0)", "view:Box(1)"));
        // The resuming tap is not consumed: the next module hears it. Escape is no tap.
        EXPECT_EQ(Of("after:Input").size(), escape ? 0u : 1u);
    }
    // Escape while not paused does nothing.
    journal.Clear();
    Key(platform::Key::Escape);
    EXPECT_THAT(Of("host:Paused"), IsEmpty());
}

TEST_F(ContentModuleTest, ChoicesAskTheHostAndARefusalLeavesThemStanding) {
    host.agree = false;
    Play({State("s1", {MakeChoice("c1", "Left", "left"), MakeChoice("c2", "Right", "right"),
                       MakeChoice("c3", "Hidden", "left", "1 == 2")}),
          State("left", {MakeStep("on-left", 0)}), State("right", {MakeStep("on-right", 0)})});
    EXPECT_THAT(Of("view:Question"), ElementsAre("view:Question(Left|choice_c_0_0|)", "view:Question(Right|choice_c_0_1|)"));
    EXPECT_TRUE(content->IsCapturingInput());
    ASSERT_EQ(view.choices.size(), 2u);

    view.choices[1]();
    view.choices[1]();  // refused twice: asked twice, no jump, choices stay
    Frames(3);
    EXPECT_THAT(Of("host:Choice"), ElementsAre("host:Choice(c2>right|choice_c_0_1)", "host:Choice(c2>right|choice_c_0_1)"));
    EXPECT_FALSE(Fired("on-right"));
    EXPECT_THAT(Of("view:ClearQuestions"), IsEmpty());

    host.agree = true;
    view.choices[1]();
    Frames(3);
    EXPECT_TRUE(Fired("on-right"));
    EXPECT_THAT(Of("view:ClearQuestions"), Not(IsEmpty()));  // the new batch cleared them
    EXPECT_FALSE(content->IsCapturingInput());
}

TEST_F(ContentModuleTest, WithoutAHostAPickJumpsAsIfAgreed) {
    ContentModule::host = nullptr;
    Play({State("s1", {MakeChoice("c1", "Go", "next")}), State("next", {MakeStep("arrived", 0)})});
    ASSERT_EQ(view.choices.size(), 1u);
    view.choices[0]();
    Frames(3);
    EXPECT_TRUE(Fired("arrived"));
}

TEST_F(ContentModuleTest, AChoiceLeadingIntoItsOwnBatchIsClearedSoInputIsFree) {
    // The target is a command of the same batch: no batch starts, so the module clears the choices itself.
    Play({State("s1", {MakeChoice("c1", "Stay", "here"), Make<WaitInput>("w", 0), MakeStep("here", 1)})});
    ASSERT_EQ(view.choices.size(), 1u);
    view.choices[0]();
    Frames(2);
    EXPECT_TRUE(Fired("here"));
    EXPECT_THAT(Of("view:ClearQuestions"), ElementsAre("view:ClearQuestions"));
    EXPECT_FALSE(content->IsCapturingInput());
}

TEST_F(ContentModuleTest, APopupClosedWhilePlayingGoesOnAndClosedWhilePausedStays) {
    for (bool pausedWhenClosed : {false, true}) {
        SCOPED_TRACE(pausedWhenClosed);
        journal.Clear();
        view.oks.clear();
        auto popup = Make<Popup>("p", 0);
        popup->title = "Note";
        popup->text = "<b>kept</b> {as is}";
        Play({State("s1", {popup, MakeStep("behind", 0)})});
        EXPECT_THAT(Of("view:Message"), ElementsAre("view:Message(Note|<b>kept</b> {as is})"));
        EXPECT_EQ(content->openModals(), 1);
        EXPECT_FALSE(Fired("behind"));
        if (pausedWhenClosed) Engine::SetPaused(true);
        view.oks[0]();
        Frames(3);
        EXPECT_EQ(content->openModals(), 0);
        EXPECT_EQ(Fired("behind"), !pausedWhenClosed);
        Engine::SetPaused(false);
        Frames(3);
        EXPECT_EQ(Fired("behind"), !pausedWhenClosed);  // no late jump either
    }
}

TEST_F(ContentModuleTest, AYesNoAnswerJumpsToItsTargetAndAnEmptyOneStays) {
    for (bool yes : {true, false}) {
        journal.Clear();
        view.yeses.clear();
        view.nos.clear();
        auto prompt = Make<PopupYesNo>("q", 0);
        prompt->nextYesID = "yes";
        Play({State("s1", {prompt}), State("yes", {MakeStep("said-yes", 0)})});
        (yes ? view.yeses : view.nos)[0]();
        Frames(3);
        EXPECT_EQ(Fired("said-yes"), yes);
        EXPECT_EQ(content->openModals(), 0);
    }
}

TEST_F(ContentModuleTest, ABannerWithoutItsPictureGoesOnAtOnce) {
    auto banner = Make<Banner>("b", 0);
    banner->image = "images/none.png";
    banner->url = "https://example.org/";
    Play({State("s1", {banner, MakeStep("behind", 0)})});
    EXPECT_THAT(Of("view:Banner"), IsEmpty());
    EXPECT_EQ(content->openModals(), 0);
    EXPECT_TRUE(Fired("behind"));
}

TEST_F(ContentModuleTest, ABannerShowsItsPictureAndOnlyWebAddressesReachTheBrowser) {
    testsupport::TempDir dir;
    const std::vector<uint8_t> rgba(4 * 2 * 4, 200);
    ASSERT_TRUE(platform::PngWriter::Write((dir.path() / "picture.png").string(), rgba.data(), rgba.size(), 4, 2, true));
    ResourceProvider::provider = std::make_shared<LocalFolderProvider>(dir.path().string());
    std::vector<std::string> opened;
    platform::UrlOpener::SetCaptureHook([&](const std::string& url) { opened.push_back(url); });
    struct Case {
        std::string url;
        bool opens;
    };
    for (const Case& c : {Case{"https://example.org/a", true}, Case{"HTTP://example.org/b", true},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        opened.clear();
        journal.Clear();
        view.oks.clear();
        auto banner = Make<Banner>("b", 0);
        banner->image = "picture.png";
        banner->url = c.url;
        Play({State("s1", {banner, MakeStep("behind", 0)})});
        for (int i = 0; i < 20 && view.oks.empty(); ++i) Frames(1);
        ASSERT_THAT(Of("view:Banner"), ElementsAre("view:Banner(4)"));
        EXPECT_EQ(content->openModals(), 1);
        view.oks[0]();
        Frames(2);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_TRUE(Fired("behind"));
        EXPECT_EQ(content->openModals(), 0);
    }
}

TEST_F(ContentModuleTest, AnAIChatOpensOncePerBatchAndGoesOnWhenDone) {
    auto chat = Make<AIChat>("chat", 0);
    chat->profile = "mara";
    chat->affection = "3 + 4";
    Play({State("s1", {chat, MakeStep("behind", 0)})});
    EXPECT_THAT(Of("host:Chat"), ElementsAre("host:Chat(chat|mara|7)"));
    EXPECT_FALSE(Fired("behind"));
    host.chatDone();  // the chat ends: on behind it
    Frames(2);
    EXPECT_TRUE(Fired("behind"));

    // Reached again in the same batch (a jump back to it): not opened again, straight on behind it.
    journal.Clear();
    Engine::Jump(std::string("chat"), true, nullptr);
    Frames(3);
    EXPECT_THAT(Of("host:Chat"), IsEmpty());
    EXPECT_TRUE(Fired("behind"));
}

TEST_F(ContentModuleTest, WithoutAHostAnAIChatEndsAtOnceWithALogLine) {
    ContentModule::host = nullptr;
    Play({State("s1", {Make<AIChat>("chat", 0), MakeStep("behind", 0)})});
    EXPECT_TRUE(Fired("behind"));
    EXPECT_TRUE(log.Contains("no host for the AI chat chat"));
}

TEST_F(ContentModuleTest, ABatchStartClearsChoicesAndPromptsWithoutTheirCallbacks) {
    auto popup = Make<Popup>("p", 0);
    Play({State("s1", {MakeChoice("c1", "A", "s2"), popup}), State("s2", {MakeStep("s2-start", 0)})});
    EXPECT_EQ(content->openModals(), 1);
    EXPECT_TRUE(content->questionShown());
    journal.Clear();
    Engine::Jump(std::string("s2"), true, nullptr);
    Frames(3);
    EXPECT_THAT(Of("view:"), Contains("view:ClearQuestions"));
    EXPECT_THAT(Of("view:"), Contains("view:HideModals"));
    EXPECT_EQ(content->openModals(), 0);
    EXPECT_FALSE(content->IsCapturingInput());
    EXPECT_THAT(Of("host:"), IsEmpty());  // nobody was told, no handler ran
}

TEST_F(ContentModuleTest, EndsStopAutoModeAndTellTheHost) {
    auto jump = Make<JumpToChapter>("j", 0);
    jump->chapterId = "chapter-2";
    for (auto end : std::vector<std::shared_ptr<Command>>{Make<ChapterEnd>("e", 0), jump, Make<EpisodeEnd>("e", 0)}) {
        journal.Clear();
        Engine::SetAutoMode(true, true, true);
        Play({State("s1", {end, MakeStep("behind", 0)})});
        EXPECT_FALSE(content->autoMode());
        EXPECT_EQ(Of("host:").size(), 1u);
        EXPECT_FALSE(Fired("behind"));
    }
    EXPECT_THAT(Of("host:"), ElementsAre("host:EpisodeEnd(e)"));
}

TEST_F(ContentModuleTest, ChangedVariablesShowTheLineAgainWhole) {
    auto text = Make<Text>("t", 0);
    text->text = "Hi, <variable name/>.";
    Play({State("s1", {text})});
    Engine::EditVariables()["name"] = "Robin";
    Frames(2);
    EXPECT_THAT(Of("view:Show"), ElementsAre("view:Show(|Hi, .)", "view:Show(|Hi, Robin.)"));
    EXPECT_FALSE(view.typing);
}

TEST_F(ContentModuleTest, CallbacksOfADestroyedModuleDoNothing) {
    Play({State("s1", {MakeChoice("c1", "Go", "next")}), State("next", {MakeStep("arrived", 0)})});
    ASSERT_EQ(view.choices.size(), 1u);
    platform::Destroy(content->object());
    Frames(1);
    view.choices[0]();
    Frames(3);
    EXPECT_THAT(Of("host:Choice"), IsEmpty());
    EXPECT_FALSE(Fired("arrived"));
}

}  // namespace
}  // namespace enginetest
