// Saved progress through the story server: the save counter, the slot's language, the current and the
// legacy slot forms with the remap file, the progress text as Python's json reads it, and the chapter moves
// on the server's recorded requests.

#include "ProgressFixture.h"
#include "progress/SaveDataStore.h"

namespace progresstest {
namespace {

using namespace player;

// The tests put a slot on the server or save one through the store, then compare both sides: the
// SaveData that loading, converting or moving gives, and the slot or the commands the server
// received. Signing in comes first, because saves are placed by the loaded drama data. The store
// keeps a counter that it takes over from a loaded slot and sends, one higher each time, as the
// slot's command_id. Tests of the chapter moves clear the request log after signing in, so that
// their command lists begin with the first move.
class ProgressSavesTest : public ProgressTest {
protected:
    std::shared_ptr<SaveData> At(const std::string& chapter, std::optional<Variables> variables = std::nullopt,
                                 std::optional<Variables> init = std::nullopt) {
        auto s = std::make_shared<SaveData>();
        s->nickName = "Mia";
        // The episode is the first two characters, "e1" for "e1c2", so the helper fits ids with a
        // one-digit episode. A test that needs another episode sets it afterwards.
        s->episodeId = chapter.substr(0, 2);
        s->chapterId = chapter;
        // A command is set in every save, so a test can tell whether a move or a conversion kept
        // it or cleared it.
        s->commandId = "cmd-x";
        s->variables = std::move(variables);
        s->variablesInit = std::move(init);
        return s;
    }
    // Returns a copy of the slot in an optional, so a value that should outlast the statement has
    // to be copied out of it.
    std::optional<json> ServerSlot(int32_t episode) { return world->Slot(userName(), episode, 1, 1); }
};

TEST_F(ProgressSavesTest, SavingBeforeLoginFailsAndSendsNothing) {
    EXPECT_EQ(Run([&](auto done, auto fail) {
                  store->SaveGameProgress(At("e1c1"), [done](auto) { done(); }, fail);
              }),
              "Unable to save game progress: drama data is not loaded");
    // The null check comes before the one for the drama data: neither is there, and the message is
    // about the null.
    EXPECT_EQ(Run([&](auto done, auto fail) { store->SaveGameProgress(nullptr, [done](auto) { done(); }, fail); }),
              "data is null");
    EXPECT_EQ(Run([&](auto done, auto fail) { store->LoadGameProgress("e1", [done](auto) { done(); }, fail); }),
              "Unable to load game progress: drama data is not loaded");
    EXPECT_TRUE(ApiCommands().empty());
}

TEST_F(ProgressSavesTest, SavesAfterASlotAtSevenSendEightAndNine) {
    // The slot stands at episode 101, story 1, chapter 2 with the counter at 7. The first save
    // after loading it must therefore send 8.
    PutSlot(101, 1, 2, 7, ProgressStore::ProgressDataText(*At("e1c2", Variables{{"love", "2"}})));
    SignIn();
    auto save = Load("e1");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->chapterId, "e1c2");
    EXPECT_EQ(save->variables, (Variables{{"love", "2"}}));
    Save(save);
    EXPECT_EQ(ServerSlot(101)->at("command_id"), 8);
    // The same object is saved again and the number still rises, so the counter belongs to the
    // store and not to the save.
    Save(save);
    EXPECT_EQ(ServerSlot(101)->at("command_id"), 9);
    EXPECT_EQ(ServerSlot(101)->at("story_id"), 1);
    EXPECT_EQ(ServerSlot(101)->at("chapter_id"), 2);
    EXPECT_EQ(ServerSlot(101)->at("point"), 1);
    // The products came with the load.
    ASSERT_TRUE(store->state().localProducts);
    EXPECT_EQ(store->state().localProducts->size(), 2u);
}

TEST_F(ProgressSavesTest, ASlotOfAnotherLanguageIsIgnoredAndAnUnknownEpisodeLoadsTheFirst) {
    // The last argument puts the slot under another language than the one signed in with. Had it
    // been read, the load would give "e1c3" and the counter 7.
    PutSlot(101, 1, 3, 7, ProgressStore::ProgressDataText(*At("e1c3")), 2);
    SignIn();
    auto save = Load("no-such-episode");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->episodeId, "e1");
    EXPECT_EQ(save->chapterId, "e1c1");
    EXPECT_FALSE(save->commandId);
    EXPECT_FALSE(save->variables);
    EXPECT_EQ(store->state().saveCounter, 0);
    // The ignored slot leaves the counter at 0, so this save is number 1.
    Save(save);
    EXPECT_EQ(ServerSlot(101)->at("command_id"), 1);
}

TEST_F(ProgressSavesTest, SlotsConvertByTheirFormAndPosition) {
    struct Case {
        const char* what;
        int32_t story, chapter, command;
        std::string data;
        std::string chapterId;
        std::optional<std::string> commandId;
        std::optional<Variables> variables;
    };
    // The slot's story and chapter decide the place. Data for "e2c3" in a slot at 2, 1 gives
    // "e2c1": the variables stay, but the command is dropped. A legacy command number moves up to
    // the next remap key: 12 among 3, 10, 15, 20 gives 15, so "cmd-15", while 3 and 10 hold
    // nothing above it and the chapter starts without a command. Legacy numbers become text, 1.0
    // as "1" and 2.5 as "2.5".
    const std::vector<Case> cases = {
        {"current form at its own place", 2, 3, 4, ProgressStore::ProgressDataText(*At("e2c3", Variables{{"a", "1"}})),
         "e2c3", "cmd-x", Variables{{"a", "1"}}},
        {"the slot's place wins", 2, 1, 4, ProgressStore::ProgressDataText(*At("e2c3", Variables{{"a", "1"}})), "e2c1",
         std::nullopt, Variables{{"a", "1"}}},
        {"legacy, remap keys 3 10 15 20", 1, 1, 12, R"({"svar": {"name": "Kai"}, "fvar": {"gold": 2.5, "one": 1.0}})",
         "e1c1", "cmd-15", Variables{{"name", "Kai"}, {"gold", "2.5"}, {"one", "1"}}},
        {"legacy, remap keys 3 10", 1, 2, 12, "{}", "e1c2", std::nullopt, Variables{}},
        {"legacy at command 1 reads no remap", 1, 1, 1, "", "e1c1", std::nullopt, Variables{}},
        {"legacy with unreadable data", 1, 1, 0, "not json", "e1c1", std::nullopt, Variables{}},
    };
    SignIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto slot = std::make_shared<SavedProgress>();
        slot->drama_id = 7;
        slot->story_id = c.story;
        slot->chapter_id = c.chapter;
        slot->command_id = c.command;
        slot->data = c.data;
        // The remap is fetched as a file, so the count shows whether a conversion asked for it.
        size_t before = FileRequests();
        std::shared_ptr<SaveData> got;
        // A flag of its own, because a null save is also a valid answer and could not be told from
        // no answer yet.
        bool finished = false;
        store->ConvertSaveData(slot, "Nick", [&](std::shared_ptr<SaveData> s) {
            got = s;
            finished = true;
        });
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return finished; }));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->chapterId, c.chapterId);
        EXPECT_EQ(got->commandId, c.commandId);
        EXPECT_EQ(got->variables, c.variables);
        if (c.command <= 1) {
            EXPECT_EQ(FileRequests(), before);
        }
    }
    // A slot outside the content gives nothing.
    auto outside = std::make_shared<SavedProgress>();
    outside->story_id = 3;
    outside->chapter_id = 1;
    bool none = false;
    // No frames are pumped here: a place outside the content needs no file, so the callback runs
    // before the call returns. Story 3 does not exist in this content.
    store->ConvertSaveData(outside, "", [&](std::shared_ptr<SaveData> s) { none = !s; });
    EXPECT_TRUE(none);
}

TEST_F(ProgressSavesTest, TheProgressTextReadsInPythonWithItsSixMembersInOrder) {
    SaveData s;
    // The quotes and the non-ASCII letter check the escaping and the encoding of the text.
    s.nickName = "Mia \"M\" ü";
    s.episodeId = "e1";
    s.chapterId = "e1c2";
    s.variables = Variables{{"gold", "2.5"}, {"b", "x"}};
    auto result = testsupport::Run({testsupport::kPython, "-c",
                                    "import json,sys\n"
                                    "d=json.loads(sys.stdin.read())\n"
                                    "print(list(d.keys()))\n"
                                    "print([d[k] is None for k in d])\n"
                                    "print(d['nickName']==u'Mia \"M\" \\u00fc', list(d['variables'].items()))\n"},
                                   ProgressStore::ProgressDataText(s));
    ASSERT_EQ(result.exitCode, 0);
    // The unset commandId and variablesInit are written as null and not left out, so all six keys
    // appear. The variables keep the order they were added in, "gold" before "b".
    EXPECT_EQ(result.out,
              "['nickName', 'episodeId', 'chapterId', 'commandId', 'variables', 'variablesInit']\n"
              "[False, False, False, True, False, True]\n"
              "True [('gold', '2.5'), ('b', 'x')]\n");
    auto back = ProgressStore::ReadProgressData(ProgressStore::ProgressDataText(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->variables, s.variables);
    EXPECT_FALSE(back->commandId);
}

TEST_F(ProgressSavesTest, ARestoredServerSaveKeepsItsVariablesLocallyAndInTheNextUpload) {
    // Three different values of "love" show where a result came from: 7 is the saved value, 5 the
    // one at the chapter's start and 0 the engine's.
    PutSlot(101, 1, 3, 4, ProgressStore::ProgressDataText(*At("e1c3", Variables{{"love", "7"}}, Variables{{"love", "5"}})));
    SignIn();
    Variables engine{{"love", "0"}};  // a new device: the engine holds nothing of this save yet
    SaveDataStore local([&] { return &engine; });
    // Load selects the user and the language's folder, so it comes before SetData, which writes
    // there.
    local.Load("u", SaveDataStore::FolderForTitle("English"));
    local.SetData(Load("e1"));
    // This second store has no engine variables to draw on, so the 7 it returns must have been
    // read from the local file.
    SaveDataStore reread([] { return nullptr; });
    reread.Load("u", SaveDataStore::FolderForTitle("English"));
    ASSERT_TRUE(reread.Get());
    EXPECT_EQ(reread.Get()->variables, (Variables{{"love", "7"}}));
    Save(local.Get());
    auto uploaded = ProgressStore::ReadProgressData(ServerSlot(101)->at("data").get<std::string>());
    ASSERT_TRUE(uploaded);
    // The upload carries the save's 7 and not the engine's 0, even though the save went through a
    // store that can see the engine.
    EXPECT_EQ(uploaded->variables, (Variables{{"love", "7"}}));
    EXPECT_EQ(uploaded->variablesInit, (Variables{{"love", "5"}}));
}

TEST_F(ProgressSavesTest, TheServerKeepsSlotsInItsStateFileAcrossRuns) {
    std::string state = (dir.path() / "server-state.json").string();
    StartServer(DefaultSettings(), files, state);
    // The fixture's store was made before this server was started, so a new one is needed to talk
    // to it.
    MakeStore();
    SignIn();
    Save(At("e2c2", Variables{{"k", "v"}}));
    ASSERT_TRUE(platform::Files::Exists(state));
    // The first server is still running, so what is read here was written when the save arrived
    // and not at a shutdown.
    storyserver::StoryWorld again(DefaultSettings(), state);
    auto slot = again.Slot(userName(), 102, 1, 1);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->at("chapter_id"), 2);
    EXPECT_EQ(ProgressStore::ReadProgressData(slot->at("data").get<std::string>())->variables, (Variables{{"k", "v"}}));
}

TEST_F(ProgressSavesTest, ChapterMovesFollowTheVariableRules) {
    SignIn();
    // The two differ so that each move shows which of them it carries on.
    const Variables now{{"love", "3"}}, atStart{{"love", "1"}};
    std::shared_ptr<SaveData> moved;
    std::optional<PlayerStatus> status;
    auto receive = [&](auto done) {
        // `done` is copied because the returned callback outlives the call to `receive`. The
        // results go to the test's own variables, which each move overwrites.
        return [&, done](std::shared_ptr<SaveData> s, std::optional<PlayerStatus> st) {
            moved = s;
            status = st;
            done();
        };
    };

    server->ClearRequests();
    ASSERT_EQ(Run([&](auto done, auto fail) { store->NextChapter(At("e1c2", now, atStart), receive(done), fail); }), "");
    EXPECT_EQ(moved->chapterId, "e1c3");
    EXPECT_FALSE(moved->commandId);
    // Going on keeps the current variables, love 3, and makes them the new chapter's starting
    // values too.
    EXPECT_EQ(moved->variables, now);
    EXPECT_EQ(moved->variablesInit, now);
    EXPECT_TRUE(status);
    EXPECT_EQ(ServerSlot(101)->at("chapter_id"), 3);

    ASSERT_EQ(Run([&](auto done, auto fail) { store->JumpToChapter("e2c2", At("e1c3", now, atStart), receive(done), fail); }),
              "");
    EXPECT_EQ(moved->chapterId, "e2c2");
    // A jump falls back to the values the chapter started with, love 1, and drops what changed
    // since.
    EXPECT_EQ(moved->variables, atStart);
    EXPECT_EQ(moved->variablesInit, atStart);

    // This save has no starting values. The restart does not fall back to the current ones but
    // leaves both sets empty.
    ASSERT_EQ(Run([&](auto done, auto fail) { store->RestartChapter(At("e1c4", now), receive(done), fail); }), "");
    EXPECT_EQ(moved->chapterId, "e1c4");
    EXPECT_FALSE(moved->variables);
    EXPECT_FALSE(moved->variablesInit);

    std::shared_ptr<SaveData> fresh;
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->ResetGameProgress(At("e2c3", now, atStart), [&, done](auto s) {
                      fresh = s;
                      done();
                  }, fail);
              }),
              "");
    // The reset goes to the first chapter of the save's own episode, not of the story, and keeps
    // the player's name.
    EXPECT_EQ(fresh->chapterId, "e2c1");
    EXPECT_EQ(fresh->nickName, "Mia");
    EXPECT_FALSE(fresh->commandId);
    EXPECT_FALSE(fresh->variables);

    ProgressStore::ChapterBonus bonus;
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->EndChapter(At("e1c1"), [&, done](ProgressStore::ChapterBonus b, auto) {
                      bonus = b;
                      done();
                  }, fail);
              }),
              "");
    EXPECT_EQ(bonus.rubies, 1);

    auto commands = ApiCommands();
    // The next, jump and restart moves take two requests each, the reset and the chapter's end one
    // each: 3 * 2 + 2 = 8. Ids have six digits, so the first six characters are a request's first
    // command.
    ASSERT_EQ(commands.size(), 8u);
    EXPECT_EQ(commands[0], "050008,050001,080001,050005,050014");  // next: the chapter is opened…
    EXPECT_EQ(commands[1].substr(0, 6), "050004");                  // …then saved
    EXPECT_EQ(commands[2].substr(0, 6), "050019");
    EXPECT_EQ(commands[4].substr(0, 6), "050009");
    EXPECT_EQ(commands[6], "050006");
    EXPECT_EQ(commands[7], "050017,050004,050001");  // the end of a chapter carries its save
}

TEST_F(ProgressSavesTest, MovesThatCannotBeMadeSendNothingAndAFirstChapterRestartResets) {
    SignIn();
    server->ClearRequests();
    auto ignore = [](auto...) {};
    EXPECT_EQ(Run([&](auto, auto fail) { store->JumpToChapter("other-drama-chapter", At("e1c1"), ignore, fail); }),
              "Chapter other-drama-chapter not found");
    // "e1c4" is the last chapter of its episode, and the next chapter is not looked for in "e2".
    EXPECT_EQ(Run([&](auto, auto fail) { store->NextChapter(At("e1c4"), ignore, fail); }), "Next chapter not found");
    auto lost = At("e1c1");
    // Set by hand, as the helper would derive the existing "e1" from the chapter.
    lost->episodeId = "e9";
    EXPECT_EQ(Run([&](auto, auto fail) { store->ResetGameProgress(lost, ignore, fail); }), "Episode e9 not found");
    EXPECT_TRUE(ApiCommands().empty());

    // The server refuses the restart (status 2): on the story's very first chapter it becomes a reset.
    storyserver::Fault refuse;
    refuse.command = "050009";
    refuse.xStatus = "2";
    refuse.handle = false;
    // Enough for both restarts of this test, the one at "e1c1" and the one at "e1c2".
    refuse.count = 2;
    server->AddFault(refuse);
    std::shared_ptr<SaveData> moved;
    // Starts with a value, so finding it empty afterwards proves that the callback passed no
    // status.
    std::optional<PlayerStatus> status = PlayerStatus{};
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->RestartChapter(At("e1c1", Variables{{"a", "1"}}), [&, done](auto s, auto st) {
                      moved = s;
                      status = st;
                      done();
                  }, fail);
              }),
              "");
    EXPECT_EQ(moved->chapterId, "e1c1");
    EXPECT_FALSE(moved->variables);
    EXPECT_FALSE(status);
    auto sent = ApiCommands();
    // The reset's command, the same one that ResetGameProgress sends, must be among the requests.
    // Its position is left open, since the refused restart is in the list as well.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "050006"), sent.end());
    // Anywhere else the server's message comes through.
    EXPECT_NE(Run([&](auto, auto fail) { store->RestartChapter(At("e1c2"), ignore, fail); }), "");
}

}  // namespace
}  // namespace progresstest
