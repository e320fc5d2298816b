// The backlog panel and its text: style tags stripped, lines cut as the regular expression of the list does
// (checked against Python's re), the line width from the font's real advances.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <random>

#include "app/screens/StoryScreen.h"
#include "platform/WorldFixture.h"
#include "platform/text/Font.h"
#include "support/TestSupport.h"
#include "text/I18N.h"
#include "ui/story/BacklogUI.h"
#include "ui/story/GameUIView.h"
#include "util/Utf8.h"

namespace player {
namespace {

using ::testing::ElementsAre;

TEST(BacklogText, StripStyleTagsRemovesBoldItalicSizeAndColourOnly) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Mara: the <color=#8fd8ff>river</color> is <b>quick</b>.", "Mara: the river is quick."},
        {"<i>soft</i> and <size=40>big</size><br>next", "soft and big<br>next"},
        {"< b >spaced</ b > <colorful>", "spaced "},  // names are trimmed; "colorful" starts with "color"
        {"1 < 2 > 0 <b", "1 < 2 > 0 <b"},              // no tag name of theirs, no closing ">"
        {"<<b>>", "<<b>>"},                           // the first ">" closes the first "<": no tag of theirs
        {"<b><b>x", "x"},                             // the search goes on where a removed tag began
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BacklogUI::StripStyleTags(c.in), c.out) << c.in;

    // At most 1024 tags are looked at: the ones after them stay.
    std::string many;
    for (int i = 0; i < 1100; ++i) many += "<b>x";
    std::string stripped = BacklogUI::StripStyleTags(many);
    EXPECT_EQ(std::count(stripped.begin(), stripped.end(), '<'), 1100 - 1024);
    EXPECT_EQ(stripped.substr(0, 1024), std::string(1024, 'x'));
}

TEST(BacklogText, ARunLongerThanTheLineIsBrokenWhereTheExpressionWouldDropIt) {
    EXPECT_THAT(DynamicVScrollText::SplitLines("abcdefghij kl", 4), ElementsAre("abcd", "efgh", "ij", "kl"));
    EXPECT_THAT(DynamicVScrollText::SplitLines("ab", 0), ElementsAre("a", "b"));  // at least one per line
    EXPECT_THAT(DynamicVScrollText::SplitLines("", 5), ElementsAre());
}

// Our split against Python's re.findall(r"\s*(.{1,N})(?=\s|$)", text) on texts whose runs without white
// space fit the line: words of every kind of white space, line breaks, leading and trailing space.
TEST(BacklogText, LinesAreThoseOfTheRegularExpressionInPython) {
    std::mt19937 random(20240611);
    const std::vector<std::string> spaces = {" ", " ", " ", "  ", "\n", "\t", "\u00A0", "\u3000", "\r\n", "\n\n", " \n"};
    const std::vector<std::string> letters = {"a", "b", "Z", "é", "ß", "あ", "語", "😀", ".", ",", "<", "-"};
    nlohmann::json cases = nlohmann::json::array();
    std::vector<std::vector<std::string>> ours;
    for (int i = 0; i < 300; ++i) {
        int n = 1 + static_cast<int>(random() % 30);
        std::string text;
        if (random() % 4 == 0) text += spaces[random() % spaces.size()];
        int words = static_cast<int>(random() % 25);
        for (int w = 0; w < words; ++w) {
            if (w > 0) text += spaces[random() % spaces.size()];
            int length = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
            for (int k = 0; k < length; ++k) text += letters[random() % letters.size()];
        }
        if (random() % 3 == 0) text += spaces[random() % spaces.size()];
        cases.push_back({text, n});
        ours.push_back(DynamicVScrollText::SplitLines(text, n));
    }
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.path() / "cases.json", cases.dump());
    const std::string script =
        "import json, re, sys\n"
        "cases = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "out = [re.findall(r'\\s*(.{1,%d})(?=\\s|$)' % n, text) for text, n in cases]\n"
        "sys.stdout.write(json.dumps(out))\n";
    auto r = testsupport::Run({testsupport::kPython, "-c", script, (dir.path() / "cases.json").string()});
    ASSERT_EQ(r.exitCode, 0);
    auto python = nlohmann::json::parse(r.out);
    ASSERT_EQ(python.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(python[i].get<std::vector<std::string>>(), ours[i]) << cases[i].dump();
}

class BacklogPanel : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        I18N::ResetForTests();
        view = app::BuildGameUI();
        backlog = view->_backlog.get();
        list = backlog->_scrollView.get();
    }
    void TearDown() override {
        WorldTest::TearDown();
        I18N::ResetForTests();
    }
    GameUIView* view = nullptr;
    BacklogUI* backlog = nullptr;
    DynamicVScrollText* list = nullptr;
};

// N: two thirds of the list's width in "T"s, each as wide as FreeType and HarfBuzz (hb-shape) make it.
TEST_F(BacklogPanel, TheLineWidthComesFromTheRealAdvanceOfT) {
    platform::ui::Text* tmpl = list->itemTemplate()->object()->GetComponentsInChildren<platform::ui::Text>(true).front();
    std::string font = platform::Font::DebianFamilies()[0].regular;
    auto r = testsupport::Run({"hb-shape", "--font-size=" + std::to_string(tmpl->fontSize()), "--output-format=json",
                               "--no-glyph-names", font, "T"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    int advance = nlohmann::json::parse(r.out).at(0).at("ax").get<int>();
    ASSERT_GT(advance, 0);
    float width = list->GetComponent<platform::ui::RectTransform>()->rect().width;
    EXPECT_EQ(list->CharactersPerLine(), static_cast<int>(width / 1.5f) / advance);
}

TEST_F(BacklogPanel, ShowsTheHistoryStrippedInLinesThatFitAndOpensAtTheNewest) {
    std::string history;
    for (int i = 0; i < 60; ++i)
        history += "Old Mara: line " + std::to_string(i) + " of the <b>long</b> walk home, <color=#ffc46b>slowly</color>.\n";
    backlog->UpdateContent(history);  // before the panel has started: kept for later
    EXPECT_TRUE(list->lines().empty());
    int closed = 0;
    backlog->onClosed = [&] { ++closed; };
    backlog->SetVisible(true);
    Frames(3);
    ASSERT_FALSE(list->lines().empty());
    int n = list->CharactersPerLine();
    for (const std::string& line : list->lines()) {
        EXPECT_LE(utf8::CodePointCount(line), static_cast<size_t>(n)) << line;
        EXPECT_EQ(line.find('<'), std::string::npos) << line;
    }
    EXPECT_EQ(list->lines().front().rfind("Old Mara: line 0", 0), 0u);
    // One empty line between two entries, none before the first or after the last.
    EXPECT_EQ(std::count(list->lines().begin(), list->lines().end(), std::string()), 59);
    EXPECT_FALSE(list->lines().back().empty());
    for (size_t i = 1; i < list->lines().size(); ++i) {
        if (list->lines()[i].rfind("Old Mara: line ", 0) == 0) {
            EXPECT_EQ(list->lines()[i - 1], "") << i;
        }
    }
    // Scrolled to the end: the last line is among those shown.
    EXPECT_EQ(backlog->_scrollbar->value(), 0.0f);
    EXPECT_TRUE(list->shownItems().count(static_cast<int>(list->lines().size()) - 1));
    // Every shown line at one font size.
    std::set<int> sizes;
    for (auto& [index, item] : list->shownItems()) sizes.insert(item->GetComponentInChildren<platform::ui::Text>()->fontSize());
    EXPECT_EQ(sizes.size(), 1u);

    backlog->OnClose();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(backlog->visible());
}

}  // namespace
}  // namespace player
