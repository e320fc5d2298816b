/*
 * Checks the host that stacks modal dialogs: opening one hides the dialog below it, closing it
 * shows that one again, and the host object goes inactive once the last is closed. Two tests use
 * dialogs that write each call into a shared journal, so the order of calls is compared as a list
 * of strings. The other two open real messages and tap the screen. The fixture builds an event
 * system, a canvas and the host for each test, and resets the global screen, input and text state
 * after the world is torn down.
 */
#include "ui/dialogs/ModalUI.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/screens/GameUIBuilders.h"
#include "app/screens/UiKit.h"
#include "platform/WorldFixture.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "text/I18N.h"
#include "ui/dialogs/ModalMessage.h"

namespace player {
namespace {

// A dialog that writes what is done to it.
class Journaled : public ModalContent {
public:
    // Dialogs hold the journal by reference, so calls on several of them form one sequence. The
    // journal has to outlive them.
    Journaled(std::vector<std::string>& journal, std::string name, std::function<void()> onCancel = nullptr)
        : journal_(journal), name_(std::move(name)), onCancel_(std::move(onCancel)) {}
    void Show() override { journal_.push_back(name_ + ".Show"); }
    void Hide() override {
        journal_.push_back(name_ + ".Hide");
        // Thrown after the entry is written, so a failed hide still appears in the journal.
        if (throwOnHide) throw std::runtime_error("hide failed");
    }
    void Cancel() override {
        journal_.push_back(name_ + ".Cancel");
        if (onCancel_) onCancel_();
    }
    bool throwOnHide = false;

private:
    std::vector<std::string>& journal_;
    std::string name_;
    std::function<void()> onCancel_;
};

class ModalUITest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        I18N::ResetForTests();
        // At this size one canvas unit is half a pixel; the tap positions in the tests are worked
        // out from that.
        platform::Screen::SetSize(540, 960);
        app::BuildEventSystem();
        canvas = app::BuildCanvas("Canvas");
        host = app::BuildModalHost(&canvas->transform());
    }
    void TearDown() override {
        WorldTest::TearDown();
        platform::Screen::Reset();
        platform::Input::Reset();
        I18N::ResetForTests();
    }
    std::shared_ptr<Journaled> Dialog(const std::string& name, std::function<void()> onCancel = nullptr) {
        return std::make_shared<Journaled>(journal, name, std::move(onCancel));
    }
    // Takes screen pixels with y growing upwards. The frames afterwards let the UI handle the
    // press before the caller checks its effect.
    void Tap(platform::Vector2 at) {
        platform::InputFeed::PointerMove(at);
        platform::InputFeed::Tap(at);
        Frames(3);
    }
    ModalMessage* view() { return host->messageView.get(); }
    // Looks at the caption's active flag first, because a hidden caption may still hold the text
    // of an earlier message.
    std::string shownCaption() {
        auto* c = view()->_caption.get();
        return c->object()->activeSelf() ? c->text() : "(hidden)";
    }

    platform::ui::Canvas* canvas = nullptr;
    ModalUI* host = nullptr;
};

TEST_F(ModalUITest, OnlyTheNewestDialogIsShownAndUncoveredDialogsShowAgain) {
    EXPECT_FALSE(host->object()->activeSelf());
    auto a = host->OpenModal(Dialog("A"));
    EXPECT_TRUE(host->object()->activeSelf());
    auto b = host->OpenModal(Dialog("B"));
    host->CloseModal(b);
    // Opening B hides A before B shows; closing B hides it before A shows again.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Show", "A.Hide", "B.Show", "B.Hide", "A.Show"}));

    journal.clear();
    auto c = host->OpenModal(Dialog("C"));
    host->CloseModal(a);  // the covered one: hidden again and removed, C stays
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Hide", "C.Show", "A.Hide"}));
    EXPECT_TRUE(c->shown());
    host->CloseModal(a);  // no longer open: nothing
    EXPECT_EQ(host->entries().size(), 1u);

    // A dialog whose hiding fails does not keep the newest one from showing.
    journal.clear();
    auto failing = Dialog("F");
    host->CloseModal(c);
    host->OpenModal(failing);
    // Set only after F has opened, so the failure comes from G covering it.
    failing->throwOnHide = true;
    host->OpenModal(Dialog("G"));
    EXPECT_EQ(journal.back(), "G.Show");
}

TEST_F(ModalUITest, BackAndCloseAll) {
    EXPECT_FALSE(host->BackModal());
    auto stubborn = host->OpenModal(Dialog("S"));  // its cancel does nothing
    // False although a dialog is open: S is still on top after its cancel, so the key press
    // achieved nothing.
    EXPECT_FALSE(host->BackModal());
    EXPECT_TRUE(host->HasModal());
    // The newest entry is looked up when cancel runs, and by then it is N itself. N closes and S
    // remains.
    host->OpenModal(Dialog("N", [&] { host->CloseModal(host->entries().back()); }));
    EXPECT_TRUE(host->BackModal());
    EXPECT_EQ(host->entries().size(), 1u);
    // R does not close itself here. It stays in the list below its replacement, which leaves S, R
    // and Replacement open.
    host->OpenModal(Dialog("R", [&] { host->OpenModal(Dialog("Replacement")); }));
    EXPECT_TRUE(host->BackModal());  // covered by a new one: gone as far as the back key goes

    host->CloseAllModals();
    // Drops everything up to and including the opening of Replacement, so only the calls made by
    // closing are compared.
    journal.erase(journal.begin(), std::find(journal.begin(), journal.end(), "Replacement.Show") + 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Replacement.Hide", "R.Hide", "S.Hide"}));  // newest first
    EXPECT_FALSE(host->HasModal());
    EXPECT_FALSE(host->object()->activeSelf());
    journal.clear();
    // Switched on by hand while nothing is open, so that a needless deactivation by the next call
    // would be noticed.
    host->object()->SetActive(true);
    host->CloseAllModals();  // nothing open: the host keeps its state
    EXPECT_TRUE(host->object()->activeSelf());
    EXPECT_TRUE(journal.empty());
}

TEST_F(ModalUITest, MessagesShareOneViewAndTheirButtonOrBackKeyClosesThemOnce) {
    // Set before the first message opens, since the button's label is taken from this table.
    I18N::SetI18N(I18N::Table{{"BUTTON_OK", "OK!"}});
    std::vector<std::string> done;
    host->ShowMessage("First", "The older message", [&] { done.push_back("first"); });
    host->ShowMessage(std::nullopt, "The newer message", [&] { done.push_back("second"); });
    Frames(1);  // the views start
    EXPECT_EQ(view()->_buttonText->text(), "OK!");
    EXPECT_EQ(shownCaption(), "(hidden)");
    EXPECT_EQ(view()->_message->text(), "The newer message");

    // The OK button, 180 canvas units below the centre, at half scale on this screen.
    Tap({270, 480 - 90});
    EXPECT_EQ(done, std::vector<std::string>{"second"});
    EXPECT_EQ(shownCaption(), "First");  // the older message is shown again, with its own texts
    EXPECT_EQ(view()->_message->text(), "The older message");
    Tap({270, 480 - 90});
    Tap({270, 480 - 90});  // the host is gone: nothing more runs
    EXPECT_EQ(done, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(host->object()->activeSelf());

    host->ShowMessage("Back", std::nullopt, [&] { done.push_back("back"); });
    // A missing text is shown as an empty one, so the older message does not linger in the shared
    // view.
    EXPECT_EQ(view()->_message->text(), "");
    EXPECT_TRUE(host->BackModal());  // the back key acts as the button
    EXPECT_FALSE(host->BackModal());
    EXPECT_EQ(done.back(), "back");
    // Three in all: neither the extra tap nor the second back key ran a callback again.
    EXPECT_EQ(done.size(), 3u);
}

TEST_F(ModalUITest, TheOverlayTakesPressesMeantForWhatIsBehindIt) {
    auto* behind = app::MakeButton(app::MakeRect("Behind", &canvas->transform(), {400, 200}, {0, 600}), {1, 1, 1, 1});
    // Later siblings are drawn above earlier ones and get presses first. The button was added
    // after the host, so it has to move to the front of the list to lie behind it.
    behind->transform().SetAsFirstSibling();
    int clicks = 0;
    behind->onClick().AddListener([&] { ++clicks; });
    // 600 canvas units above the centre at half scale is 300 pixels, the middle of the button.
    Tap({270, 480 + 300});
    EXPECT_EQ(clicks, 1);
    host->ShowMessage("Wait", "A dialog is open", nullptr);
    Tap({270, 480 + 300});
    EXPECT_EQ(clicks, 1);
    host->CloseAllModals();
    Tap({270, 480 + 300});
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace player
