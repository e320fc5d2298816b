#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"
#include "platform/math/Vector.h"

namespace player::app {

// Input for a run, read from a script and fed to the platform's input feed, so that taps take the real hit
// tests and routing. One entry a line, '#' starts a comment. Events at given frames:
//   <frame> tap <x> <y>       a tap at a pixel of the frame, counted from its top-left corner
//   <frame> tap choice <n>    a tap on the centre of the n-th choice button shown (from 1)
//   <frame> key Space|Return|Escape  a key pressed and released
// An event is seen in the input of its frame (its release in the next one). Steps, taken one after the
// other whatever the frame, each once what it acts on has been on screen for a few frames (network
// timing makes frame numbers unreliable):
//   dialog ok      the OK of the message dialog in front
//   name <text>    the name input: the text entered, then its OK
//   choice <n>     the n-th choice button (from 1)
//   list <text>    the list dialog (the language list): the entry with this text, then its OK
//   line           a tap on the story once its line is shown whole and waits
//   end            nothing, once the end dialog of a chapter or of the story shows
//   review <n>     the rating prompt: n stars (1 to 5), then its Rate; "review later": its Later
//   menu           the menu button over the story (the main menu opens)
//   minigame       the main menu's minigame button (the slot machine opens)
//   spin           one round of the slot machine: a tap on it each time it takes one (the spin, the three
//                  reels' stops, the end of the outcome), until it waits for the next spin
//   exit           the slot machine's exit button (back to the story)
//   buy <n>        the n-th offer (from 1) of the shop's tab shown; from the main menu, its shop button
//                  first (the shop opens on its ruby tab)
//   advert         the house advert dialog's close button (the advert is not followed)
//   wait <n>       n frames
//   pause, resume  the app sent to the background and brought back
//   quit           the run ends, once no web transfer is open
// "if" before a screen step makes it optional: it is passed over when the next step's screen shows first.
// "key Space" or "key Return" before "line", "dialog ok", "name" or "list" presses that key once the step's
// screen shows, in place of its tap (a name or an entry is still filled in first), as a keyboard's user does.
class InputScript {
public:
    struct Event {
        enum class Kind { Tap, TapChoice, Key };
        int64_t frame = 0;
        Kind kind = Kind::Tap;
        platform::Vector2 pixel;  // Tap: from the top-left corner
        int choice = 0;           // TapChoice: from 1
        platform::Key key = platform::Key::None;
        int line = 0;
    };
    struct Step {
        enum class Kind {
            DialogOk, Name, Choice, List, Line, End, Review, Menu, Minigame, Spin, Exit, Buy, Advert, Wait, Pause,
            Resume, Quit
        };
        Kind kind = Kind::DialogOk;
        std::string text;  // Name, List
        int number = 0;    // Choice, Buy: from 1; Wait: frames; Review: stars, 0 for later
        bool optional = false;
        platform::Key key = platform::Key::None;  // pressed in place of the step's tap
        int line = 0;
    };

    // Something a step can act on: where to tap (pixels, origin bottom-left), and what to do just before the
    // tap (enter the name, pick the entry).
    struct Target {
        platform::Vector2 at;
        std::function<void()> prepare;
        bool more = false;  // the step goes on after this tap (a spin's round takes several)
    };
    // What is on screen, asked each frame; each answers nothing while its thing is not shown.
    struct Screen {
        std::function<std::optional<platform::Vector2>(int n)> choice;
        std::function<std::optional<Target>()> dialogOk;
        std::function<std::optional<Target>(const std::string& name)> nameInput;
        std::function<std::optional<Target>(const std::string& entry)> listEntry;
        std::function<std::optional<Target>()> lineWaiting;
        std::function<bool()> endShown;
        std::function<std::optional<Target>(int stars)> reviewAnswer;  // 0: later
        std::function<std::optional<Target>()> menuButton;
        std::function<std::optional<Target>()> minigameButton;
        std::function<std::optional<Target>()> machineTap;  // the slot machine, while it takes a tap
        std::function<std::optional<Target>()> minigameExit;
        std::function<std::optional<Target>(int n)> shopOffer;  // the main menu's shop button first (more)
        std::function<std::optional<Target>()> advertClose;
        std::function<size_t()> openTransfers;
    };
    // Frames a step's screen must have been shown before it acts (dialogs open and lay out first).
    static constexpr int kSettleFrames = 8;

    // Nothing, with a message naming the line, for a script that does not read.
    static std::optional<InputScript> Parse(std::string_view text, std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);

    const std::vector<Event>& events() const { return events_; }
    const std::vector<Step>& steps() const { return steps_; }

    class Stepper;
    // Feeds each frame's events between the frames and takes the steps, from now on for as long as the
    // process runs; the stepper, to ask at the end whether every step was taken.
    static std::shared_ptr<const Stepper> Install(InputScript script, Screen screen);
    // Feeds the events of one frame now (what the installed feed does before that frame).
    void Feed(int64_t frame, const Screen& screen) const;

    // Takes the steps in turn; one Poll a frame.
    class Stepper {
    public:
        Stepper(std::vector<Step> steps, Screen screen) : steps_(std::move(steps)), screen_(std::move(screen)) {}
        void Poll();
        size_t next() const { return next_; }  // the step waited for; steps().size() when all were taken
        bool done() const { return next_ >= steps_.size(); }
        // The step waited for, as the script says it, with its number and line: step 3 (line 12) "choice 7";
        // empty when all were taken.
        std::string Waiting() const;

    private:
        struct Action {
            std::function<void()> run;
            bool more = false;  // the step is not over after it
        };
        // The step's action when its screen is up now, else nothing.
        std::optional<Action> Ready(const Step& step);
        void Take(const Action& action);

        std::vector<Step> steps_;
        Screen screen_;
        size_t next_ = 0;
        int shownFor_ = 0;    // frames the waited-for step's screen has been up
        int laterFor_ = 0;    // the same for a later step that would pass over an optional one
        size_t laterStep_ = 0;
        int waited_ = 0;      // frames of a wait step
        int quiet_ = 0;       // frames after an action in which nothing acts (the tap's release)
    };

private:
    std::vector<Event> events_;  // by frame, then line
    std::vector<Step> steps_;    // in script order
};

}  // namespace player::app
