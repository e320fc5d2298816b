// The engine bridge between a story playing headless and the app's services: the real dialogue module and
// story screen play a chapter in the sample story's source form, the bridge answers them over the real
// progress store signed in to the story server on loopback, with the real menu controller and menu overlay.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>

#include "app/screens/MenuOverlay.h"
#include "app/screens/StoryScreen.h"
#include "app/screens/UiKit.h"
#include "app/services/AppServices.h"
#include "content/BacklogRecorder.h"
#include "content/ContentModule.h"
#include "engine/Chapter.h"
#include "engine/Engine.h"
#include "engine/LifecycleHook.h"
#include "flow/General.h"
#include "net/AnalyticsWriter.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/AppSdks.h"
#include "platform/services/Preferences.h"
#include "progress/ProgressFixture.h"
#include "progress/SaveDataStore.h"
#include "progress/bridge/BridgeCallbacks.h"
#include "progress/bridge/EngineBridge.h"
#include "progress/menu/MainMenuController.h"
#include "progress/menu/Minigame.h"
#include "progress/menu/MinigameRegistry.h"
#include "support/GoldenImage.h"
#include "text/I18N.h"
#include "ui/dialogs/GameModalUI.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/dialogs/ModalChapterEnd.h"
#include "ui/dialogs/ModalConfirm.h"
#include "ui/dialogs/ModalGameEnd.h"
#include "ui/dialogs/ModalMessage.h"
#include "ui/dialogs/ModalNotEnoughRuby.h"
#include "ui/dialogs/ModalNotEnoughTicket.h"
#include "ui/dialogs/ModalPrize.h"
#include "ui/dialogs/ModalReview.h"
#include "ui/loading/LoadingUI.h"
#include "ui/menu/MenuUI.h"
#include "ui/story/GameTextUI.h"
#include "ui/story/GameUIAdapter.h"
#include "ui/story/GameUIView.h"
#include "ui/story/QuestionUI.h"
#include "util/RecordJson.h"

namespace player {
namespace {

using nlohmann::json;

// Two episodes: six chapters in the first, two in the second.
std::string DramaSource() {
    json episodes = json::array();
    // The chapter ids are the episode id, "c" and a number from 1: e1c1 to e1c6, then e2c1 and
    // e2c2. The tests, and the jump command in the script, name chapters by these ids.
    for (auto [id, count] : {std::pair<std::string, int>{"e1", 6}, {"e2", 2}}) {
        json chapters = json::array();
        for (int c = 1; c <= count; ++c)
            chapters.push_back({{"id", id + "c" + std::to_string(c)}, {"path", "chapters/" + id + ".chapter"}});
        episodes.push_back({{"id", id}, {"name", id == "e1" ? "Spring" : "Summer"}, {"chapters", chapters}});
    }
    return json{{"id", "bridge"}, {"package", "com.example.story"}, {"defaultPlayerName", "Robin"}, {"episodes", episodes}}
        .dump();
}

// What the story server is set up with. The tests depend on several values here: the gem's price
// of 10, the chapter bonus of one ruby, the texts shown in the dialogs, and the two chat replies
// in their order.
json Settings() {
    json episodes = json::array();
    int serverId = 101;
    // The same chapter counts as in DramaSource, so both descriptions of the drama agree. The
    // episodes get the server ids 101 and 102, and both products below belong to 101.
    for (int count : {6, 2}) {
        json chapters = json::array();
        for (int c = 1; c <= count; ++c) chapters.push_back({{"path", "chapters/c.json"}});
        episodes.push_back({{"server_id", serverId++}, {"title", "Season"}, {"chapters", chapters}});
    }
    return {
        {"drama_id", 7},
        {"package", "com.example.story"},
        {"sex", 1},
        {"data", "drama.dat"},
        {"episodes", episodes},
        {"languages",
         {{{"id", 1},
           {"title", "English"},
           {"version", "1"},
           {"iso", "en"},
           {"texts",
            {{"DEFAULT_FEMALE_NAME", "Robin"},
             {"NOT_ENOUGH_RUBY_TO_CHOICE", "This choice needs more rubies."},
             {"TXT_INPUT_REQUIRED", "Please write something first."},
             {"TXT_CONFIRM_EXIT", "Leave the story?"},
             {"RESTART_EPISODE", "Play again"},
             {"RESTART_CONFIRM_MESSAGE", "Play this chapter again?"}}}}}},
        {"constants", {{"constants_version", "1"}}},
        {"products",
         {{{"product_key", "gem"}, {"ruby_price", 10}, {"ticket_price", 0}, {"drama_id", 7}, {"episode_id", 101}, {"chapter_id", 1}},
          {{"product_key", "ribbon"}, {"ruby_price", 3}, {"ticket_price", 0}, {"drama_id", 7}, {"episode_id", 101}, {"chapter_id", 1}}}},
        {"bonuses", {{"login", {{"ticket", 0}, {"ruby", 0}}}, {"chapter", {{"ticket", 0}, {"ruby", 1}}}, {"video", 5}}},
        {"chat",
         {{{"message", "[MC]? Is it you, [MC]?"}, {"emotion", "surprised"}, {"yesNo", false}, {"finished", false}},
          {{"message", "Then come in."}, {"emotion", ""}, {"yesNo", true}, {"finished", true}}}},
    };
}

// The script every chapter of the test drama plays, in the sample story's source form.
const char* kScript = R"({"id": "bridge-script", "states": [
  {"id": "s1", "commands": [
    {"$type": "Quillmark.Player.Commands.UI.Text", "id": "t1", "startTime": 0, "speaker": "", "text": "The shop bell rings.", "disableTyping": true},
    {"$type": "Quillmark.Player.Commands.UI.WaitInput", "id": "w1", "startTime": 0.1, "nextID": "s2"}]},
  {"id": "s2", "commands": [
    {"$type": "Quillmark.Player.Commands.UI.Text", "id": "t2", "startTime": 0, "speaker": "Mara", "text": "Take one.", "disableTyping": true},
    {"$type": "Quillmark.Player.Commands.UI.Choice", "id": "c-ribbon", "startTime": 0.1, "nextID": "s3", "text": "The ribbon", "purchaseID": "ribbon"},
    {"$type": "Quillmark.Player.Commands.UI.Choice", "id": "c-ghost", "startTime": 0.1, "nextID": "s3", "text": "Nothing", "purchaseID": "ghost"}]},
  {"id": "s3", "commands": [
    {"$type": "Quillmark.Player.Commands.UI.Text", "id": "t3", "startTime": 0, "speaker": "Mara", "text": "Or the gem?", "disableTyping": true},
    {"$type": "Quillmark.Player.Commands.UI.Choice", "id": "c-gem", "startTime": 0.1, "nextID": "s4", "text": "The gem", "purchaseID": "gem"},
    {"$type": "Quillmark.Player.Commands.UI.Choice", "id": "c-walk", "startTime": 0.1, "nextID": "s4", "text": "Walk on"}]},
  {"id": "s4", "commands": [
    {"$type": "Quillmark.Player.Commands.UI.Text", "id": "t4", "startTime": 0, "speaker": "", "text": "The day ends.", "disableTyping": true},
    {"$type": "Quillmark.Player.Commands.UI.ChapterEnd", "id": "end", "startTime": 0.2}]},
  {"id": "jump", "commands": [
    {"$type": "Quillmark.Player.Commands.UI.JumpToChapter", "id": "to-e1c3", "startTime": 0.1, "chapterId": "e1c3"}]},
  {"id": "chat", "commands": [
    {"$type": "Quillmark.Player.Commands.UI.AIChat", "id": "talk", "startTime": 0.1, "text": "Say something to Mara.", "profile": "mara", "affection": "3", "name": "Mara", "objectID": "mara"},
    {"$type": "Quillmark.Player.Commands.UI.Text", "id": "after-talk", "startTime": 0.2, "speaker": "", "text": "The door opens.", "disableTyping": true}]},
  {"id": "ask", "commands": [
    {"$type": "Quillmark.Player.Commands.UI.AIYesNoChat", "id": "ask-in", "startTime": 0.1, "text": "Ask to come in.", "profile": "mara", "affection": "0", "name": "Mara", "objectID": "mara", "response": "agreed"},
    {"$type": "Quillmark.Player.Commands.UI.Text", "id": "after-ask", "startTime": 0.2, "speaker": "", "text": "Inside.", "disableTyping": true}]}
]})";

// A minigame that only knows whether it runs.
class StubGame final : public Minigame {
public:
    std::string Name() const override { return "slot"; }
    // The three callbacks are dropped, so the game never ends by itself: it runs until Exit is
    // called, which the back key test waits for.
    void StartGame(SpinRequester, std::function<void()>, std::function<void()>) override { running = true; }
    void Exit() override { running = false; }
    void SetAvailable(bool) override {}
    void SetPoints(int32_t) override {}
    bool running = false;
};

// A signed-in player, a loopback story server and the built playback scene, with the bridge
// between them. A test puts the player somewhere with PlaceSave, starts the script with Play, then
// acts through taps or the dialogs' own handlers. It checks the outcome in the views, the held
// save, the analytics and the requests the server got.
class EngineBridgeTest : public progresstest::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // Engine, content, texts, loading indicator and minigames are reached through static
        // calls, so what an earlier test left there has to be cleared before anything new is
        // built.
        Engine::ResetForTests();
        ContentModule::ResetForTests();
        I18N::ResetForTests();
        LoadingUI::ResetForTests();
        MinigameRegistry::Reset();
        platform::Preferences::Reload();  // the store of this test's data folder
        platform::Screen::SetSize(540, 960);
        // Set before the bridge exists, so that the events it reports end up in this fake, where
        // AttributionEvents reads them.
        attribution = std::make_shared<platform::FakeAttributionSdk>();
        platform::AttributionSdk::SetCurrent(attribution);

        StartServer(Settings(), {{"drama.dat", progresstest::PackDrama(DramaSource())}});
        storyserver::User user;
        user.password = "pw";
        user.ruby = 5;
        user.ticket = 3;
        // The account is put on the server before SignIn, with the password and the starting
        // balance of 5 rubies and 3 tickets.
        server->SetUser(userName(), user);
        MakeStore();
        SignIn();
        ASSERT_TRUE(loggedIn);
        ASSERT_TRUE(Load("e1"));  // the saved progress, which brings the in-story products

        // The playback scene as the app builds it, with the menu overlay over the story screen.
        auto* engineObject = platform::Object::Create("Engine");
        engineObject->AddComponent<Engine>();
        engineObject->AddComponent<General>();
        app::BuildEventSystem();
        content = platform::Object::Create("Content")->AddComponent<ContentModule>();
        app::BuildGameUI();
        app::BuildMenuOverlay();
        // The table is filled in layers and a later one replaces equal keys: the story screen's
        // texts, the menu's, then those downloaded from the server. That is why the exit dialog
        // asks "Leave the story?", as written in Settings.
        I18N::Table texts = app::StoryScreenTexts();
        for (auto& [key, text] : app::MenuTexts()) texts[key] = text;
        ProgressStore::TextMap translations;
        // Run returns an empty text when the step ended through done; a failure shows up as a
        // different text in the message of the assertion.
        ASSERT_EQ(Run([&](auto done, auto fail) {
                      store->DownloadI18N([&, done](ProgressStore::TextMap m) {
                          translations = std::move(m);
                          done();
                      }, fail);
                  }),
                  "");
        for (auto& [key, text] : translations) texts[key] = text;
        I18N::SetI18N(texts);

        analytics = std::make_shared<AnalyticsWriter>("com.example.story", AnalyticsWriter::Keys{"dev-key", std::nullopt});
        menu = std::make_shared<MainMenuController>(analytics);
        menu->UpdateUserStatus(loginStatus, nullptr);
        menu->SetExitAction([this] { ++exits; });
        saveStore = std::make_shared<SaveDataStore>();
        // The same user and folder that the first test opens again with a store of its own to see
        // what was written.
        saveStore->Load(userName(), "usrdata/English");
        backlog = std::make_shared<BacklogRecorder>();
        Engine::RegisterModule(backlog, true, 0);
        backlog->Load("en/backlog");
        // Delayed saves count down in frame time, and this hook is what passes the time of a frame
        // to the store. Without it the quiet time would not run out, however many frames a test
        // steps.
        hook = std::make_unique<LifecycleHook>(nullptr, [this] { saveStore->Tick(platform::Time::deltaTime()); }, nullptr,
                                               nullptr);
        bridge = std::make_unique<EngineBridge>(analytics);
    }
    void TearDown() override {
        // The bridge and the hook go first: the bridge was served with the menu and the save
        // store, and the hook's callback reads saveStore, so neither may still run while the rest
        // is taken down.
        bridge.reset();
        hook.reset();
        Engine::ResetForTests();
        menu.reset();
        MinigameRegistry::Reset();
        ContentModule::ResetForTests();
        LoadingUI::ResetForTests();
        platform::AttributionSdk::SetCurrent(nullptr);
        ProgressTest::TearDown();
        platform::Preferences::Reload();
        Engine::ResetForTests();
        I18N::ResetForTests();
        platform::Screen::Reset();
        platform::Input::Reset();
    }

    // The player's place, held by the save store and written.
    void PlaceSave(const std::string& episode, const std::string& chapter, std::optional<std::string> command) {
        auto save = std::make_shared<SaveData>();
        save->nickName = "Ann";
        save->episodeId = episode;
        save->chapterId = chapter;
        // No command plays the chapter from its beginning. The id of a state starts there instead:
        // "s4" leaves just one line of text before the chapter end, while "jump", "chat" and "ask"
        // are states that no nextID leads to.
        save->commandId = std::move(command);
        // Put into the record directly, because SetData keeps the held save when the chapter is
        // the same. Some tests place the same chapter twice and need the second place to count.
        saveStore->record->data = save;
        saveStore->Save();
    }
    // What the app does to play the held save: the script into the engine, the player's name, the bridge
    // served anew, then the story from the saved command.
    void Play() {
        Start();
        Frames(0.5);
    }
    // The same without stepping frames: the app's restart action, run from a server answer in a frame.
    void Start() {
        // Counts the first play as well as each restart the bridge asks for, so a test can tell
        // whether the story was started again.
        ++plays;
        auto chapter = FromJsonText<Chapter>(kScript);
        // The save is taken here and captured, so the name and the command used once the chapter
        // is set come from the same save.
        auto save = saveStore->Get();
        Engine::SetChapter(chapter, [this, save] {
            // The name goes in before Engine::Load, so that the first command to run already finds
            // it.
            Engine::EditVariables()["player"] = save->nickName;
            // Init hands over the current services and the reactions of the app: uploads are
            // counted, a restart runs Start again, a new player status goes to the menu. An error
            // is kept together with its retry, so that a test can look at the state in between and
            // then repeat the failed step itself.
            bridge->Init(
                loggedIn, [this] { ++uploads; }, [this] { Start(); }, store, menu, saveStore, backlog,
                [this](const std::optional<PlayerStatus>& status) { menu->UpdateUserStatus(status, nullptr); },
                [this](const std::string& message, std::function<void()> retry) {
                    errors.push_back(message);
                    this->retry = retry;
                });
            // Loading comes after Init, since the commands it starts may call the bridge at once.
            Engine::Load(save->commandId, nullptr);
        });
    }
    // Steps of 0.05 s: Frames(0.2) is about four frames, enough for a press or a key to be taken
    // up and shown.
    static void Frames(double seconds) { testsupport::PumpFramesFor(seconds, 0.05f); }
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // its later checks fail as well.
    void Until(const std::function<bool()>& done) { ASSERT_TRUE(testsupport::PumpFramesUntil(done, 0.05f)); }
    // Waits until no request of the bridge is out (the busy indicator is off) and a frame more.
    void Settle() {
        // The busy indicator is off until a request has started. Looking at it at once could end
        // the wait before the request was even made.
        Frames(0.4);
        Until([] { return !LoadingUI::busy(); });
        Frames(0.2);
    }
    // Takes the chapter bonus the menu shows (one ruby), which lets the end of the chapter go on.
    void TakeBonus() {
        ModalPrize& prize = *MenuDialogs()._prizeRuby;
        // The bonus has to be there: a chapter end that brought none fails here and not later at a
        // missing dialog.
        ASSERT_TRUE(prize.shown());
        prize.OnOK();
        Frames(0.2);
    }
    // The rating prompt, when one is due, is answered "Later": it comes before an episode's end dialog.
    void LaterToTheReview() {
        ModalReview& review = *MenuDialogs()._review;
        // Not an error, as the prompt is not due at the end of each chapter; callers can use this
        // helper without knowing whether it is.
        if (!review.shown()) return;
        EXPECT_FALSE(View()._modal->HasModal()) << "nothing under the prompt";
        review.OnClose();
        Frames(0.2);
    }
    // Changes the balance on the server and then fetches it into the menu. Both are needed: a
    // shortage is found without sending a request, so it can only be judged by the status fetched
    // earlier, while a purchase is decided by the server.
    void SetBalance(int32_t rubies, int32_t tickets) {
        auto user = *server->GetUser(userName());
        user.ruby = rubies;
        user.ticket = tickets;
        server->SetUser(userName(), user);
        ASSERT_EQ(Run([&](auto done, auto fail) {
                      store->GetUserStatus([this, done](std::optional<PlayerStatus> s) {
                          menu->UpdateUserStatus(s, nullptr);
                          done();
                      }, fail);
                  }),
                  "");
    }
    void Tap() {
        // The middle of the 540 by 960 screen chosen in SetUp.
        Engine::DispatchPress({270, 480});
        Frames(0.2);
    }
    void Back() {
        // The Escape key stands for the back key. It goes in through the input feed, so it takes
        // effect in the frames stepped next and not in this call.
        platform::InputFeed::KeyTap(platform::Key::Escape);
        Frames(0.2);
    }

    static std::string Bought(const std::string& key) {
        auto& items = Engine::GetPurchasedItems();
        // Looked up with find, so that asking for a missing key does not add it; "(none)" keeps a
        // missing item apart from one with an empty value.
        auto it = items.find(key);
        return it == items.end() ? std::string("(none)") : it->second;
    }
    // Asked for anew at each call, because the story screen can be destroyed and built again. It
    // must not be called while there is none, as the pointer is used unchecked.
    static GameUIView& View() { return *GameUIView::instance(); }
    static std::string Shown() { return View()._textBox->activeText()->text(); }
    static std::string Prompt() { return View()._textBox->_textInputPlaceholder->text(); }
    static std::vector<QuestionChoiceUI*> Choices() {
        // A hidden panel counts as having no choices, so those of an earlier question are not
        // taken for current ones. Callers ask again after each step, as the old pointers may no
        // longer be valid.
        return View()._questions->shown() ? View()._questions->choices() : std::vector<QuestionChoiceUI*>{};
    }
    static bool PriceShown(QuestionChoiceUI* choice) {
        // A choice may have no price text at all. Where it has one, the whole chain of parents
        // counts: a text that is active itself under a hidden parent is not shown.
        return choice->_priceText.get() && choice->_priceText->object()->activeInHierarchy();
    }
    static bool HomeGroupShown() { return MenuUI::instance()->_buttons->activeSelf(); }
    static MenuModalUI& MenuDialogs() { return *MenuUI::instance()->_modal; }
    // Compared before and after an action to show that nothing was sent. The first count has to be
    // taken after Settle or SetBalance, whose own requests would otherwise be counted too.
    size_t ApiRequests() const { return server->Requests("/api").size(); }
    bool Sent(const std::string& code) const {
        // One request can carry several commands, so the list of each request is searched.
        for (const auto& r : server->Requests("/api"))
            if (std::find(r.commands.begin(), r.commands.end(), code) != r.commands.end()) return true;
        return false;
    }
    // The writer's records are of several kinds; those of other kinds are left out, and the rest
    // read as "key=value", such as "choice=c-ghost".
    std::vector<std::string> Metrics() const {
        std::vector<std::string> out;
        for (const auto& record : analytics->records())
            if (auto m = std::dynamic_pointer_cast<MetricsAnalyticsData>(record)) out.push_back(m->key + "=" + m->value);
        return out;
    }
    std::vector<std::string> AttributionEvents() const {
        std::vector<std::string> out;
        for (const auto& e : attribution->events) {
            // The name followed by its parameters, for example "g_chapter_completed chapterid=5";
            // an event without parameters is just its name.
            std::string line = e.name;
            for (const auto& [k, v] : e.parameters) line += " " + k + "=" + v;
            out.push_back(line);
        }
        return out;
    }

    std::shared_ptr<platform::FakeAttributionSdk> attribution;
    // Not owned here: the component belongs to the "Content" object made in SetUp.
    ContentModule* content = nullptr;
    std::shared_ptr<AnalyticsWriter> analytics;
    std::shared_ptr<MainMenuController> menu;
    std::shared_ptr<SaveDataStore> saveStore;
    std::shared_ptr<BacklogRecorder> backlog;
    std::unique_ptr<LifecycleHook> hook;
    std::unique_ptr<EngineBridge> bridge;
    int plays = 0, uploads = 0, exits = 0;
    std::vector<std::string> errors;
    std::function<void()> retry;
};

// ---- Taps, choices and paid choices ---------------------------------------------------------------------

TEST_F(EngineBridgeTest, TapsSaveThePlaceOnceAndPaidChoicesArePricedCheckedAndBought) {
    // The ribbon was bought before.
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->RequestLocalPurchase(ProtectedValue<std::string>(std::string("ribbon")), 1,
                                              [done](LocalProductViews, ProgressStore::StatusPtr) { done(); }, fail);
              }),
              "");
    // Sets the balance again after the purchase, so that the shortage below is 5 rubies against
    // 10, whatever the ribbon took.
    SetBalance(5, 3);
    PlaceSave("e1", "e1c1", std::nullopt);
    Play();
    Settle();
    ASSERT_EQ(Shown(), "The shop bell rings.");
    EXPECT_TRUE(HomeGroupShown());  // the text box is up
    EXPECT_EQ(Bought("ribbon"), "1");

    // Two taps reporting the same next command: one write, after the quiet time.
    Tap();
    // The tap has already reported s2 through the story; calling the callback again with the same
    // command must not add a second request.
    bridge->callbacks()->OnInput("s2");
    EXPECT_EQ(saveStore->pendingCount(), 1);
    // Longer than the two seconds of quiet that a delayed save waits for.
    Frames(2.5);
    EXPECT_EQ(saveStore->pendingCount(), 0);
    // Read through a second store, so that the check does not rest on what saveStore holds in
    // memory.
    SaveDataStore reread;
    reread.Load(userName(), "usrdata/English");
    EXPECT_EQ(reread.Get()->commandId, "s2");

    // The ribbon, owned, and an id no product has: both free, no counter.
    ASSERT_EQ(Choices().size(), 2u);
    EXPECT_FALSE(PriceShown(Choices()[0]));
    EXPECT_FALSE(PriceShown(Choices()[1]));
    EXPECT_FALSE(menu->rubyCounterShown());
    size_t before = ApiRequests();
    // The choice leads to s3, which is the place saved; being free, it is counted and uploaded
    // without a request to the server.
    Choices()[1]->OnClick();  // "ghost"
    Settle();
    EXPECT_EQ(Shown(), "Or the gem?");
    EXPECT_EQ(saveStore->Get()->commandId, "s3");
    EXPECT_EQ(uploads, 1);
    EXPECT_THAT(Metrics(), ::testing::Contains("choice=c-ghost"));
    EXPECT_EQ(ApiRequests(), before);

    // The gem costs 10 and the player has 5: the shortage dialog with the choice's own text, nothing sent.
    ASSERT_EQ(Choices().size(), 2u);
    EXPECT_TRUE(PriceShown(Choices()[0]));
    EXPECT_TRUE(menu->rubyCounterShown());
    Choices()[0]->OnClick();
    Frames(0.3);
    ModalNotEnoughRuby& shortage = *MenuDialogs()._notEnoughRuby;
    EXPECT_TRUE(shortage.shown());
    EXPECT_EQ(shortage._message->text(), "This choice needs more rubies.");
    EXPECT_EQ(ApiRequests(), before);
    // The refused choice leaves the question open, so the same choice can be clicked again once
    // the balance is higher.
    EXPECT_EQ(Choices().size(), 2u);
    shortage.OnClose();

    // With 25 the purchase goes through: the key marked bought, the counters updated, the choice taken.
    SetBalance(25, 3);
    Choices()[0]->OnClick();
    // Waits for the purchase itself and not for a fixed time, since the answer comes over the
    // network. 25 rubies less the gem's 10 leave the 15 checked below.
    Until([] { return Engine::GetPurchasedItems().contains("gem"); });
    EXPECT_TRUE(Sent("080002"));
    EXPECT_EQ(Bought("gem"), "1");
    EXPECT_EQ(menu->status()->rubies, 15);
    EXPECT_EQ(saveStore->Get()->commandId, "s4");
    // One upload for the free choice and one for the gem; the click that ended in the shortage
    // dialog added none.
    EXPECT_EQ(uploads, 2);
    Frames(0.3);
    EXPECT_EQ(Shown(), "The day ends.");
    EXPECT_TRUE(errors.empty());
}

TEST_F(EngineBridgeTest, TheBacklogHidesTheHomeGroupAndTheBackKeyClosesOneThingAtATime) {
    StubGame game;
    MinigameRegistry::Install();
    MinigameRegistration::Register(game);
    PlaceSave("e1", "e1c1", std::nullopt);
    Play();
    Settle();
    ASSERT_TRUE(HomeGroupShown());

    // A running minigame goes first.
    MinigameRegistry::StartGame("slot", nullptr, nullptr, nullptr);
    ASSERT_TRUE(MinigameRegistry::IsRunning());
    // The backlog is opened while the minigame runs, so two things are open and the first back
    // press has to pick one of them.
    View().OnBacklogVisible(true);  // the view's backlog button
    EXPECT_TRUE(bridge->state()->backlogVisible);
    EXPECT_FALSE(HomeGroupShown());
    EXPECT_TRUE(Engine::IsPaused());
    Back();
    EXPECT_FALSE(MinigameRegistry::IsRunning());
    EXPECT_FALSE(game.running);
    // The press that ended the game left the backlog open.
    EXPECT_TRUE(bridge->gameUi().IsBacklogShown());

    // Then the backlog, with the timeline and the home group back.
    Back();
    EXPECT_FALSE(bridge->gameUi().IsBacklogShown());
    EXPECT_FALSE(Engine::IsPaused());
    EXPECT_TRUE(HomeGroupShown());

    // Then the story screen's top dialog.
    bridge->gameUi().ShowMessageModal("", "A note", nullptr);
    ASSERT_TRUE(View()._modal->HasModal());
    Back();
    EXPECT_FALSE(View()._modal->HasModal());
    // The press is used up by the dialog: it does not also bring up the question about leaving.
    EXPECT_FALSE(MenuDialogs().HasModal());

    // Then auto mode goes off and the menu offers to leave.
    Engine::SetAutoMode(true, true, true);
    // Makes sure auto mode is really on, or the check after the back press would prove nothing.
    ASSERT_TRUE(content->autoMode());
    // With nothing left to close, one press does both: it stops auto mode and opens the
    // confirmation.
    Back();
    EXPECT_FALSE(content->autoMode());
    ModalConfirm& confirm = *MenuDialogs()._confirm;
    ASSERT_TRUE(confirm.shown());
    EXPECT_EQ(confirm._message->text(), "Leave the story?");
    confirm.OnOK();
    EXPECT_EQ(exits, 1);
}

// ---- Chapter, episode and game end ----------------------------------------------------------------------

TEST_F(EngineBridgeTest, TheEndOfAChapterOffersTheDialogItsPlaceCalls) {
    // What the end of a chapter should offer: chapterEnd picks between the two end dialogs,
    // restartFree is looked at for the chapter dialog and seasons for the other one.
    struct Case {
        std::string episode, chapter;
        bool chapterEnd, restartFree, seasons;
    };
    const Case cases[] = {
        {"e1", "e1c1", true, true, false},   // an episode's first chapter: the restart is free
        {"e1", "e1c3", true, false, false},  // a later one: it costs a ticket
        {"e2", "e2c1", true, true, false},
        {"e1", "e1c6", false, false, true},  // the last of an episode: the season selection is offered
        {"e2", "e2c2", false, false, false}, // the very end: no season action
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        PlaceSave(c.episode, c.chapter, "s4");
        Play();
        Settle();
        EXPECT_TRUE(Sent("050017"));
        // The place moves from the state "s4" to the id of the ChapterEnd command, so the held
        // save stands at the end itself.
        EXPECT_EQ(saveStore->Get()->commandId, "end");
        EXPECT_TRUE(menu->rubyCounterShown());  // the chapter bonus of one ruby
        EXPECT_TRUE(menu->ticketCounterShown());
        // The order matters: the bonus is shown first, then the rating prompt if it is due, and
        // the end dialog opens after both are answered.
        TakeBonus();
        LaterToTheReview();
        ModalChapterEnd& chapterEnd = *View()._modal->_chapterEnd;
        ModalGameEnd& gameEnd = *View()._modal->_gameEnd;
        EXPECT_EQ(chapterEnd.shown(), c.chapterEnd);
        // Exactly one of the two dialogs is up: for e1c3 the chapter's, for e1c6 the one that ends
        // an episode.
        EXPECT_EQ(gameEnd.shown(), !c.chapterEnd);
        if (c.chapterEnd) {
            EXPECT_EQ(chapterEnd._restartFree->object()->activeSelf(), c.restartFree);
        } else {
            EXPECT_EQ(gameEnd._selectSeason->object()->activeSelf(), c.seasons);
        }
        EXPECT_TRUE(bridge->state()->chapterEndVisible);
        EXPECT_TRUE(HomeGroupShown());
        // No drama-list link: no such button.
        EXPECT_FALSE((c.chapterEnd ? chapterEnd._dramaList : gameEnd._dramaList)->object()->activeSelf());
        View()._modal->CloseAllModals();
        EXPECT_FALSE(MenuDialogs().HasModal());
        // Forgets the requests of this case, or the next one would find "050017" already sent and
        // pass without sending its own.
        server->ClearRequests();
    }
    // Opening and closing the dialogs counts as no click; the drama list test shows what does.
    EXPECT_THAT(Metrics(), ::testing::Not(::testing::Contains(::testing::StartsWith("click="))));
    EXPECT_TRUE(errors.empty());
}

// At the end of an episode the rating prompt comes first and the end dialog once it is answered, so the
// menu's prompt never lies over the end dialog, which shows alone; within the week there is no prompt and
// the end dialog comes at once.
TEST_F(EngineBridgeTest, TheRatingPromptComesBeforeTheEndDialogAndNeverOverIt) {
    // Frames are drawn only for the picture compared below; the setting is turned off again at the
    // end.
    platform::FrameLoop::SetFrameBufferWanted(true);
    PlaceSave("e1", "e1c6", "s4");
    Play();
    Settle();
    TakeBonus();
    ModalReview& review = *MenuDialogs()._review;
    ModalGameEnd& gameEnd = *View()._modal->_gameEnd;
    ASSERT_TRUE(review.shown());
    EXPECT_FALSE(View()._modal->HasModal());
    // Three stars: the thanks come next, still with nothing under them.
    review.OnStar(2);
    review.OnOK();
    Frames(0.2);
    ASSERT_TRUE(MenuDialogs().messageView->shown());
    EXPECT_FALSE(gameEnd.shown());
    MenuDialogs().messageView->OnOK();
    Frames(0.5);
    ASSERT_TRUE(gameEnd.shown());
    // The other half of the rule: once the end dialog is up, the menu has no dialog left over it.
    EXPECT_FALSE(MenuDialogs().HasModal());
    auto frame = testsupport::FramePicture();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(testsupport::MatchesGolden(*frame, "episode_end_dialog_alone"));

    View()._modal->CloseAllModals();
    // The end of the second episode, reached right after the prompt was answered: this time the
    // end dialog has to come straight after the bonus.
    PlaceSave("e2", "e2c2", "s4");
    Play();
    Settle();
    TakeBonus();
    EXPECT_FALSE(review.shown());
    EXPECT_TRUE(gameEnd.shown());
    platform::FrameLoop::SetFrameBufferWanted(false);
}

TEST_F(EngineBridgeTest, RestartsAreCheckedConfirmedAndPlayOnFromTheServersSave) {
    // A later chapter with no ticket: the shortage dialog, and nothing is sent.
    SetBalance(5, 0);
    PlaceSave("e1", "e1c3", "s4");
    Play();
    Settle();
    TakeBonus();
    ModalChapterEnd& chapterEnd = *View()._modal->_chapterEnd;
    ASSERT_TRUE(chapterEnd.shown());
    // Taken after the chapter end has settled, so that its own requests are not counted as the
    // restart's.
    size_t before = ApiRequests();
    chapterEnd.OnRestart();
    Frames(0.3);
    EXPECT_TRUE(MenuDialogs()._notEnoughTicket->shown());
    EXPECT_EQ(ApiRequests(), before);
    // The end dialog stays open behind the shortage, which lets the test press its restart again
    // after the balance is raised.
    EXPECT_TRUE(chapterEnd.shown());
    MenuDialogs().CloseAllModals();

    // With a ticket: the confirmation, then the server's restart, then play from its save.
    SetBalance(5, 1);
    chapterEnd.OnRestart();
    ModalConfirm& confirm = *MenuDialogs()._confirm;
    ASSERT_TRUE(confirm.shown());
    EXPECT_EQ(confirm._caption->text(), "Play again");
    EXPECT_EQ(confirm._message->text(), "Play this chapter again?");
    // The confirmed restart must add exactly one play; the count so far is kept because the first
    // play is already in it.
    int played = plays;
    confirm.OnOK();
    Settle();
    EXPECT_EQ(plays, played + 1);
    EXPECT_EQ(saveStore->Get()->chapterId, "e1c3");
    EXPECT_FALSE(chapterEnd.shown());
    // The placed save stood at s4. Seeing the first line of the script again shows that the play
    // used the server's new save and not the old place.
    EXPECT_EQ(Shown(), "The shop bell rings.");
    EXPECT_TRUE(errors.empty());

    // Continue costs a ticket and asks nothing: on to the next chapter.
    SetBalance(5, 1);
    PlaceSave("e1", "e1c3", "s4");
    Play();
    Settle();
    TakeBonus();
    ASSERT_TRUE(chapterEnd.shown());
    chapterEnd.OnContinue();
    Settle();
    EXPECT_EQ(saveStore->Get()->chapterId, "e1c4");
    EXPECT_FALSE(bridge->state()->chapterEndVisible);
    EXPECT_TRUE(errors.empty());
}

// Every restart of the end dialogs asks in the app's own English words, never in keys; the episode end's
// "Play the chapter again" looks as reviewed.
TEST_F(EngineBridgeTest, TheEndDialogsRestartsAskInTheAppsOwnWords) {
    platform::FrameLoop::SetFrameBufferWanted(true);
    const auto texts = AppServices::BuiltInTexts();
    // Replaces the table made in SetUp, whose texts from the server would otherwise answer for
    // some of the same keys.
    I18N::SetI18N(texts);
    // With tickets at hand no restart is stopped by the shortage dialog, and since each
    // confirmation is cancelled, none is spent.
    SetBalance(5, 3);
    ModalChapterEnd& chapterEnd = *View()._modal->_chapterEnd;
    ModalGameEnd& gameEnd = *View()._modal->_gameEnd;
    // The place to play to, the button to press, the keys of the expected caption and message, and
    // the name of the reference picture, empty where none is compared.
    struct Case {
        std::string chapter;
        std::function<void()> press;
        std::string title, text, golden;
    };
    const Case cases[] = {
        {"e1c3", [&] { chapterEnd.OnRestart(); }, "RESTART_EPISODE", "RESTART_CONFIRM_MESSAGE", ""},
        {"e1c6", [&] { gameEnd.OnRestartChapter(); }, "RESTART_EPISODE", "RESTART_FINAL_CHAPTER",
         "episode_end_restart_chapter"},
        {"e1c6", [&] { gameEnd.OnRestartEpisode(); }, "RESTART_CHAPTER", "RESTART_FROM_FIRST", ""},
    };
    for (const Case& c : cases) {
        // Named by the message key, because e1c6 appears twice and would not tell the two cases
        // apart.
        SCOPED_TRACE(c.text);
        PlaceSave("e1", c.chapter, "s4");
        Play();
        Settle();
        TakeBonus();
        LaterToTheReview();
        c.press();
        Frames(0.3);
        ModalConfirm& confirm = *MenuDialogs()._confirm;
        ASSERT_TRUE(confirm.shown());
        // Checked before the lookups below, which use the result of find without a test and need
        // both keys to be there.
        ASSERT_TRUE(texts.contains(c.title) && texts.contains(c.text)) << "the confirmation shows its keys";
        EXPECT_EQ(confirm._caption->text(), texts.find(c.title)->second);
        EXPECT_EQ(confirm._message->text(), texts.find(c.text)->second);
        // Also catches a table that maps the key to itself, which the comparison with the table
        // would let through.
        EXPECT_NE(confirm._message->text(), c.text);
        if (!c.golden.empty()) {
            auto frame = testsupport::FramePicture();
            ASSERT_TRUE(frame);
            EXPECT_TRUE(testsupport::MatchesGolden(*frame, c.golden));
        }
        // Cancelled, so that nothing is sent or played; the next case then starts from its own
        // save.
        confirm.OnCancel();
        Frames(0.2);
        View()._modal->CloseAllModals();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(EngineBridgeTest, ChapterFiveOfTheFirstEpisodeIsReportedOnceWithItsMilestone) {
    // The second run reaches the same end again and must add no event.
    for (int run = 0; run < 2; ++run) {
        PlaceSave("e1", "e1c5", "s4");
        Play();
        Settle();
        TakeBonus();
        ASSERT_TRUE(View()._modal->_chapterEnd->shown());
        View()._modal->CloseAllModals();
    }
    // ElementsAre fixes both the number and the order: after two runs there are still just two
    // events, the general one and then the milestone.
    EXPECT_THAT(AttributionEvents(), ::testing::ElementsAre("g_chapter_completed chapterid=5", "g_chapter5_completed"));
    // The number of the chapter last reported is kept in the preferences; -1 would mean that
    // nothing was stored.
    EXPECT_EQ(platform::Preferences::GetInt(EngineBridge::kLastChapterKey, -1), 5);

    // The end of the first episode is reported once too.
    PlaceSave("e1", "e1c6", "s4");
    Play();
    Settle();
    TakeBonus();
    // Contains and not ElementsAre, because the two events of chapter five are still in the list.
    EXPECT_THAT(AttributionEvents(), ::testing::Contains("g_episode_completed episodeid=1"));
    EXPECT_EQ(platform::Preferences::GetInt(EngineBridge::kLastEpisodeKey, -1), 1);
}

TEST_F(EngineBridgeTest, TheDramaListIsOfferedAndCountedOnlyWithALink) {
    SocialUrls urls;
    urls.appListUrl = "https://apps.example/list";
    // Set before the story plays, so that the link is known when the end dialog decides whether to
    // show its button.
    menu->SetSocialUrls(urls);
    PlaceSave("e1", "e1c2", "s4");
    Play();
    Settle();
    TakeBonus();
    ModalChapterEnd& chapterEnd = *View()._modal->_chapterEnd;
    ASSERT_TRUE(chapterEnd.shown());
    ASSERT_TRUE(chapterEnd._dramaList->object()->activeSelf());
    chapterEnd.OnDramaList();
    // The click is counted by where it was made: "ch_end_url" for the chapter dialog, "dr_end_url"
    // for the one at the end of an episode.
    EXPECT_THAT(Metrics(), ::testing::Contains("click=ch_end_url"));
    EXPECT_TRUE(bridge->state()->chapterEndVisible);  // the dialog stays behind the list

    View()._modal->CloseAllModals();
    PlaceSave("e2", "e2c2", "s4");
    Play();
    Settle();
    TakeBonus();
    LaterToTheReview();
    ModalGameEnd& gameEnd = *View()._modal->_gameEnd;
    ASSERT_TRUE(gameEnd.shown());
    ASSERT_TRUE(gameEnd._dramaList->object()->activeSelf());
    gameEnd.dramaListAction();
    EXPECT_THAT(Metrics(), ::testing::Contains("click=dr_end_url"));
}

TEST_F(EngineBridgeTest, AFailedChapterEndRetriesTheWholeStep) {
    // The request sent at a chapter's end is answered with an error. The retry below goes through
    // with nothing changed on the server, so the fault holds for one request.
    storyserver::Fault fault;
    fault.command = "050017";
    fault.handle = false;
    fault.xStatus = "NetworkError";
    server->AddFault(fault);
    PlaceSave("e1", "e1c2", "s4");
    Play();
    Settle();
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_TRUE(retry);
    EXPECT_FALSE(View()._modal->_chapterEnd->shown());
    // The state already says that the chapter has ended, although no dialog could open yet.
    EXPECT_TRUE(bridge->state()->chapterEndVisible);
    retry();
    Settle();
    // The bonus comes with the repeated request, so taking it shows that the retry ran the step
    // from its start and did not just open the dialog.
    TakeBonus();
    EXPECT_TRUE(View()._modal->_chapterEnd->shown());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(EngineBridgeTest, AJumpToAnotherChapterPlaysOnFromTheServersNewSaveAndAFailedOneIsOfferedAgain) {
    storyserver::Fault fault;
    fault.command = "050019";
    fault.handle = false;
    fault.xStatus = "NetworkError";
    server->AddFault(fault);
    // The "jump" state holds a single command, which sends the player to e1c3.
    PlaceSave("e1", "e1c1", "jump");
    Play();
    Settle();
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_TRUE(retry);
    // The failed jump changed nothing: the story was not started again and the save still names
    // the old chapter.
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(saveStore->Get()->chapterId, "e1c1");
    retry();
    Settle();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(plays, 2);  // the first play, then the jump's
    EXPECT_EQ(saveStore->Get()->episodeId, "e1");
    EXPECT_EQ(saveStore->Get()->chapterId, "e1c3");
    EXPECT_EQ(Shown(), "The shop bell rings.");  // the new save starts at the chapter's beginning
}

TEST_F(EngineBridgeTest, TheTextModeChosenBeforeTheStoryScreenLoadsIsAppliedToIt) {
    // The bridge made in SetUp goes before its story screen, so that the new one below starts with
    // no screen at all.
    bridge.reset();
    platform::Destroy(GameUIView::instance()->object());
    // The object is gone only after a frame has passed, so the check for a missing instance has to
    // wait for one.
    Frames(0.1);
    ASSERT_EQ(GameUIView::instance(), nullptr);
    bridge = std::make_unique<EngineBridge>(analytics);
    // With no screen to apply it to, the choice has to be kept in the bridge; the screen built
    // next takes it from there.
    bridge->SetLanguage(std::string(EngineBridge::kJapaneseTitle));
    EXPECT_TRUE(bridge->IsJapaneseText());
    app::BuildGameUI();
    EXPECT_TRUE(bridge->gameUi().IsJapanese());
    bridge->SetLanguage(std::string("English"));
    EXPECT_FALSE(bridge->IsJapaneseText());
}

// ---- AI chats ---------------------------------------------------------------------------------------------

TEST_F(EngineBridgeTest, AChatRunsTurnByTurnUnderAnIdThatOutlivesTheAppUntilTheServerEndsIt) {
    PlaceSave("e1", "e1c1", "chat");
    Play();
    Settle();
    GameTextUI& box = *View()._textBox;
    ASSERT_TRUE(box.inInputMode());
    EXPECT_EQ(Prompt(), "Say something to Mara.");
    // The key is made from the command's id, "talk", and "mara", so the chat has an id of its own
    // that can be found again later.
    const std::string key = "acht_talk_mara";
    std::string id = platform::Preferences::GetString(key);
    EXPECT_EQ(id.size(), 32u);
    // Together with the length this means 32 lower-case hexadecimal digits, with no dashes.
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char ch) { return std::isdigit(ch) || (ch >= 'a' && ch <= 'f'); }))
        << id;
    platform::Preferences::Reload();  // as after a restart of the app
    EXPECT_EQ(platform::Preferences::GetString(key), id);

    // Empty input: refused here, nothing sent.
    size_t before = ApiRequests();
    box._textInput->SetText("");
    box.OnSubmitBtn();
    Frames(0.2);
    EXPECT_EQ(ApiRequests(), before);
    ASSERT_TRUE(MenuDialogs().HasModal());
    // The text comes from TXT_INPUT_REQUIRED in Settings.
    EXPECT_EQ(MenuDialogs().messageView->_message->text(), "Please write something first.");
    MenuDialogs().CloseAllModals();

    // A reply naming the player twice; the script cannot hide the box meanwhile.
    box._textInput->SetText("Hello");
    box.OnSubmitBtn();
    Settle();
    EXPECT_TRUE(Sent("090001"));
    auto last = server->Requests("/api").back();
    // The body is raw bytes and is turned into a text to look for the id: the server must be told
    // which chat the line belongs to.
    EXPECT_NE(std::string(last.body.begin(), last.body.end()).find(id), std::string::npos);
    // The reply in Settings is "[MC]? Is it you, [MC]?"; both marks become the name from the save,
    // Ann.
    EXPECT_EQ(Shown(), "Ann? Is it you, Ann?");
    EXPECT_EQ(View()._textBox->_speaker->text(), "Mara");
    EXPECT_FALSE(box.inInputMode());
    // The story may ask to hide the box, but while the chat holds it open the call has no effect.
    bridge->gameUi().SetTextBoxVisible(false);
    EXPECT_TRUE(View()._textBox->object()->activeSelf());

    // The tap after the reply is the chat's: the next turn, not the script.
    EXPECT_TRUE(Engine::DispatchPress({270, 480}));
    Frames(0.2);
    EXPECT_TRUE(box.inInputMode());
    EXPECT_EQ(Prompt(), "Say something to Mara.");

    // The server ends it: the id is cleared at the tap, and the script goes on.
    box._textInput->SetText("Yes");
    box.OnSubmitBtn();
    Settle();
    EXPECT_EQ(Shown(), "Then come in.");
    // The last reply alone does not end the chat: the id is still stored until the player taps.
    EXPECT_EQ(platform::Preferences::GetString(key), id);
    EXPECT_TRUE(Engine::DispatchPress({270, 480}));
    Frames(0.5);
    // Cleared at the end, so that a later chat under the same key does not go on with the finished
    // one.
    EXPECT_FALSE(platform::Preferences::HasKey(key));
    EXPECT_FALSE(bridge->state()->overrideTextBoxVisible);
    EXPECT_EQ(Shown(), "The door opens.");
    EXPECT_TRUE(errors.empty());
}

TEST_F(EngineBridgeTest, AYesNoChatHandsItsOutcomeToTheStory) {
    PlaceSave("e1", "e1c1", "ask");
    Play();
    Settle();
    GameTextUI& box = *View()._textBox;
    // Two turns, as the server has two replies: the first leaves the chat open, the second
    // finishes it with yesNo set to true.
    for (const char* line : {"May I?", "Please?"}) {
        ASSERT_TRUE(box.inInputMode()) << line;
        box._textInput->SetText(line);
        box.OnSubmitBtn();
        Settle();
        // Taps the reply away: after the first one the input comes back, after the second the
        // script goes on.
        Engine::DispatchPress({270, 480});
        Frames(0.3);
    }
    // The outcome goes into the variable named by the command's "response" field; the yes of the
    // second reply is stored as "1".
    EXPECT_EQ(Engine::EditVariables()["agreed"], "1");
    EXPECT_EQ(Shown(), "Inside.");
}

}  // namespace
}  // namespace player
