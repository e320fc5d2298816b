#include "text/I18N.h"

#include <gtest/gtest.h>

#include "platform/WorldFixture.h"
#include "platform/ui/Text.h"

namespace player {
namespace {

using platform::ui::Text;

class I18NTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        I18N::ResetForTests();
    }
    void TearDown() override {
        I18N::ResetForTests();
        WorldTest::TearDown();
    }
    Text* Label(const std::string& text) {
        auto* t = platform::Object::Create("Label")->AddComponent<Text>();
        t->SetText(text);
        return t;
    }
};

TEST_F(I18NTest, KeysBecomeTheirTextsAndUnknownKeysShowAsThemselves) {
    EXPECT_EQ(I18N::GetText(I18N("BUTTON_OK")), "BUTTON_OK");  // no table yet
    EXPECT_FALSE(I18N::Has("BUTTON_OK"));
    I18N::SetI18N(I18N::Table{{"BUTTON_OK", "OK"}, {"TWO_LINES", "one\\ntwo\\\\n"}, {"NULL_TEXT", std::nullopt}});
    struct Case {
        std::optional<std::string> key;
        std::string text;
    };
    const Case cases[] = {
        {"BUTTON_OK", "OK"},
        {"TWO_LINES", "one\ntwo\\\n"},  // each backslash followed by n becomes a line break
        {"MISSING", "MISSING"},
        {"NULL_TEXT", "NULL_TEXT"},
        {std::nullopt, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(I18N::GetText(I18N(c.key)), c.text) << c.key.value_or("(none)");
    EXPECT_EQ(I18N::GetText(nullptr), "");
    EXPECT_TRUE(I18N::Has("NULL_TEXT"));
    EXPECT_FALSE(I18N::Has("MISSING"));
    // The table is a copy.
    I18N::Table table{{"A", "first"}};
    I18N::SetI18N(table);
    table["A"] = "changed";
    EXPECT_EQ(I18N::GetText(I18N("A")), "first");
}

TEST_F(I18NTest, RegisteredLabelsFollowEveryNewTable) {
    Text* ok = Label("BUTTON_OK");
    Text* later = Label("CHOOSE_LANGUAGE");
    I18N::Register(ok);
    I18N::Register(later);
    I18N::Register(nullptr);
    EXPECT_EQ(ok->text(), "BUTTON_OK");  // no table: the key
    I18N::SetI18N(I18N::Table{{"BUTTON_OK", "OK"}});
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(later->text(), "CHOOSE_LANGUAGE");  // not in this table
    I18N::SetI18N(I18N::Table{{"BUTTON_OK", "Bien"}, {"CHOOSE_LANGUAGE", "Langue"}});
    EXPECT_EQ(ok->text(), "Bien");
    EXPECT_EQ(later->text(), "Langue");
    I18N::SetI18N(I18N::Table{{"CHOOSE_LANGUAGE", "Sprache"}});  // fewer keys: back to the key
    EXPECT_EQ(ok->text(), "BUTTON_OK");
    EXPECT_EQ(later->text(), "Sprache");

    // Registered twice: the second entry's key is the text it showed then, and it is applied last.
    I18N::Register(later);  // key "Sprache"
    I18N::SetI18N(I18N::Table{{"CHOOSE_LANGUAGE", "Idioma"}, {"Sprache", "Language"}});
    EXPECT_EQ(later->text(), "Language");
    EXPECT_EQ(I18N::registeredCount(), 3u);
}

TEST_F(I18NTest, LabelsThatAreGoneAreDroppedAndNeverWrittenTo) {
    Text* kept = Label("BUTTON_OK");
    Text* gone = Label("BUTTON_OK");
    I18N::Register(kept);
    I18N::Register(gone);
    platform::Destroy(gone->object());
    Frames(1);  // freed
    I18N::SetI18N(I18N::Table{{"BUTTON_OK", "OK"}});
    EXPECT_EQ(kept->text(), "OK");
    EXPECT_EQ(I18N::registeredCount(), 1u);
    Text* destroyedNow = Label("X");
    platform::Destroy(destroyedNow);
    I18N::Register(destroyedNow);  // destroyed, not yet freed: ignored
    EXPECT_EQ(I18N::registeredCount(), 1u);
}

}  // namespace
}  // namespace player
