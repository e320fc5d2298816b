/*
 * Checks how DialogueExpansion::ExpandContent turns dialogue lines into a text and a wait. The
 * text goes to the start of the line's block and takes the time found there, while the wait stands
 * where the line was and keeps its id and time. Waits end a block, and older commands are judged
 * by what LegacyFix returns. Results are compared as short strings built by Describe.
 */
#include "commands/DialogueExpansion.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "commands/SceneCommands.h"
#include "engine/EngineFixture.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;

// Each command as "<label>@<ms>", waits with their next id.
std::vector<std::string> Describe(const CommandList& list) {
    // Times are shown as SecondsToMs gives them, so a start of 1 second reads 999 here and 0 reads
    // 0. A wait without a next id ends in a bare ">".
    std::vector<std::string> out;
    for (auto& c : list) {
        if (!c) {
            out.push_back("null");
            continue;
        }
        std::string text = Label(c.get()) + "@" + std::to_string(SecondsToMs(c->startTime));
        if (auto* wait = dynamic_cast<WaitInput*>(c.get())) text = "W:" + text + ">" + wait->nextID;
        out.push_back(text);
    }
    return out;
}

// Leaves nextID empty.
std::shared_ptr<WaitInput> MakeWait(std::string id, float time) {
    auto wait = std::make_shared<WaitInput>();
    wait->id = std::move(id);
    wait->startTime = time;
    return wait;
}

TEST(DialogueExpansion, EachLineBecomesATextWhereItsBlockStartsAndAWaitInItsPlace) {
    struct Case {
        const char* name;
        CommandList input;
        // Next id for a wait with no command after it; with nullopt that id stays empty.
        std::optional<std::string> fallback;
        std::vector<std::string> expected;
    } cases[] = {
        {"two blocks",
         {MakeStep("A", 1), MakeLine("c1", 2, "one"), MakeStep("B", 3), MakeLine("c2", 4, "two")},
         "next",
         {"T:one@999", "A@999", "W:c1@1999>B", "T:two@2999", "B@2999", "W:c2@3999>next"}},
        {"a line right after a wait takes its own time",
         {MakeWait("w", 1), MakeLine("c", 2, "x"), MakeStep("B", 3)},
         std::nullopt,
         {"W:w@999>", "T:x@1999", "W:c@1999>B", "B@2999"}},
        {"two lines in a row",
         {MakeLine("c1", 1, "a"), MakeLine("c2", 2, "b")},
         std::nullopt,
         {"T:a@999", "W:c1@999>c2", "T:b@1999", "W:c2@1999>"}},
        {"null entries stay and are passed over",
         {nullptr, MakeLine("c", 1, "a"), nullptr},
         "s2",
         {"T:a@999", "null", "W:c@999>s2", "null"}},
        {"nothing to expand", {MakeStep("A", 1)}, "s2", {"A@999"}},
        {"empty", {}, "s2", {}},
    };
    for (auto& c : cases) {
        CommandList copy = c.input;
        // In "two blocks", text one takes the time of A and wait c1 points to B, not to the text
        // placed before B. The last wait, c2, gets the fallback "next".
        auto out = DialogueExpansion::ExpandContent(c.input, c.fallback);
        EXPECT_EQ(Describe(out), c.expected) << c.name;
        EXPECT_EQ(Describe(c.input), Describe(copy)) << c.name << ": the input stays as it was";
    }
}

TEST(DialogueExpansion, LinesTakeTheSpeakerAndTextOfTheirContent) {
    auto out = DialogueExpansion::ExpandContent({MakeLine("c", 1, "hello")}, std::nullopt);
    ASSERT_EQ(out.size(), 2u);
    auto* text = dynamic_cast<Text*>(out[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->speaker, "Ann");
    EXPECT_EQ(text->text, "hello");
    EXPECT_FALSE(text->disableTyping);
    // The text gets a generated id, because the line's own id goes to the wait.
    EXPECT_EQ(text->id.size(), 36u);
}

// A command of an older form whose up-to-date form waits for the player.
class OldWait : public Command, public LegacyCommand {
public:
    explicit OldWait(std::string waitId, float time) {
        id = std::move(waitId);
        startTime = time;
    }
    // Returns a new WaitInput and leaves this object as it is, unlike ObjectTransition, which
    // changes itself.
    std::shared_ptr<Command> LegacyFix() override { return MakeWait(id, startTime); }
};

TEST(DialogueExpansion, LegacyCommandsAreTestedByTheirFixedFormAndKept) {
    auto old = std::make_shared<OldWait>("old", 1);
    auto out = DialogueExpansion::ExpandContent({MakeStep("A", 0), old, MakeLine("c", 2, "x")}, std::nullopt);
    // The old command acts as a boundary: the text starts at 1999, the line's time, instead of at
    // A's 0.
    EXPECT_THAT(Describe(out), ElementsAre("A@0", "old@999", "T:x@1999", "W:c@1999>"));
    EXPECT_EQ(out[1], old);

    // An object transition brings itself up to date and is no boundary.
    auto transition = std::make_shared<ObjectTransition>();
    transition->id = "fade";
    transition->type = ObjectTransition::Type::FadeOut;
    out = DialogueExpansion::ExpandContent({MakeStep("A", 0), transition, MakeLine("c", 2, "x")}, std::nullopt);
    EXPECT_THAT(Describe(out), ElementsAre("T:x@0", "A@0", "fade@0", "W:c@1999>"));
    EXPECT_EQ(out[2], transition);
    // Set by the expansion, which ran LegacyFix on this very object.
    EXPECT_TRUE(transition->outTransition);
}

}  // namespace
}  // namespace enginetest
