/*
 * Turns a text script into simulated taps and key presses and plays them into the platform's input
 * feed between frames. Parse sorts lines into two streams: events bound to a frame number, and
 * steps taken one after another whenever the screen is ready for them. Install ties both to the
 * frame loop's poll hook, where Feed sends the events of the coming frame and then the Stepper's
 * Poll looks at the step it waits for. The Screen callbacks supply the positions of what is shown,
 * so the stepping logic touches no UI class itself. Each step must pass Ready for enough polls in
 * a row before Take runs it, moves on and starts a short quiet spell.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "platform/core/FrameLoop.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "util/Numbers.h"

namespace player::app {

namespace {

// The words are views into the line, so they last only as long as the script text. No word is
// empty, which lets callers read w[0][0] once the list is not empty. '\r' counts as a blank, so
// lines ending in "\r\n" read the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string KeyName(platform::Key key) {
    switch (key) {
        case platform::Key::Space: return "Space";
        case platform::Key::Return: return "Return";
        case platform::Key::Escape: return "Escape";
        default: return "?";
    }
}

// The inverse of KeyName: a key added to one has to be added to the other, or the log shows "?"
// for it.
std::optional<platform::Key> KeyNamed(std::string_view name) {
    if (name == "Space") return platform::Key::Space;
    if (name == "Return") return platform::Key::Return;
    if (name == "Escape") return platform::Key::Escape;
    return std::nullopt;
}

std::string Describe(const InputScript::Event& e) {
    switch (e.kind) {
        case InputScript::Event::Kind::Tap:
            return "tap " + FormatFloat(e.pixel.x) + " " + FormatFloat(e.pixel.y);
        case InputScript::Event::Kind::TapChoice:
            return "tap choice " + std::to_string(e.choice);
        case InputScript::Event::Kind::Key:
            break;
    }
    return "key " + KeyName(e.key);
}

}  // namespace

namespace {

// Steps that depend on something being shown. This decides three things: which steps may carry
// "if", which wait out kSettleFrames, and how far Poll looks ahead, so a new kind of step has to
// be placed here as well.
bool IsScreenStep(InputScript::Step::Kind kind) {
    using K = InputScript::Step::Kind;
    return kind == K::DialogOk || kind == K::Name || kind == K::Choice || kind == K::List || kind == K::Line ||
           kind == K::End || kind == K::Review || kind == K::Menu || kind == K::Minigame || kind == K::Spin ||
           kind == K::Exit || kind == K::Buy || kind == K::Advert;
}

// Puts one space between words whatever the script had: "name Ann   Lee" gives "Ann Lee". A list
// entry with two spaces in a row can therefore not be matched.
std::string Join(const std::vector<std::string_view>& words, size_t from) {
    std::string text;
    for (size_t i = from; i < words.size(); ++i) {
        if (i > from) text += ' ';
        text += words[i];
    }
    return text;
}

// Rebuilds the step from its fields in the order Parse reads them, "if", then the key, then the
// step, so "if key Space line" comes out as it went in.
std::string Describe(const InputScript::Step& s) {
    using K = InputScript::Step::Kind;
    std::string what = s.optional ? "if " : "";
    if (s.key != platform::Key::None) what += "key " + KeyName(s.key) + " ";
    switch (s.kind) {
        case K::DialogOk: return what + "dialog ok";
        case K::Name: return what + "name " + s.text;
        case K::Choice: return what + "choice " + std::to_string(s.number);
        case K::List: return what + "list " + s.text;
        case K::Line: return what + "line";
        case K::End: return what + "end";
        case K::Review: return what + "review " + (s.number == 0 ? std::string("later") : std::to_string(s.number));
        case K::Menu: return what + "menu";
        case K::Minigame: return what + "minigame";
        case K::Spin: return what + "spin";
        case K::Exit: return what + "exit";
        case K::Buy: return what + "buy " + std::to_string(s.number);
        case K::Advert: return what + "advert";
        case K::Wait: return what + "wait " + std::to_string(s.number);
        case K::Pause: return what + "pause";
        case K::Resume: return what + "resume";
        case K::Quit: break;
    }
    return what + "quit";
}

// A step line (its words, "if" taken off); the message of what is wrong otherwise.
std::optional<std::string> ParseStep(const std::vector<std::string_view>& w, InputScript::Step& step) {
    using K = InputScript::Step::Kind;
    // Needs at least one word; Parse checks this after taking off "if" and "key". On an error the
    // step may be half filled, and Parse then drops the whole script.
    std::string_view word = w[0];
    if (word == "dialog" && w.size() == 2 && w[1] == "ok") {
        step.kind = K::DialogOk;
    } else if (word == "name") {
        step.kind = K::Name;
        step.text = Join(w, 1);  // none: the empty answer
    } else if (word == "choice" && w.size() == 2) {
        std::optional<int32_t> n = ParseInt32(w[1]);
        if (!n || *n < 1) return "the choice is counted from 1";
        step.kind = K::Choice;
        step.number = *n;
    } else if (word == "list" && w.size() >= 2) {
        step.kind = K::List;
        step.text = Join(w, 1);
    } else if (word == "line" && w.size() == 1) {
        step.kind = K::Line;
    } else if (word == "end" && w.size() == 1) {
        step.kind = K::End;
    } else if (word == "review" && w.size() == 2) {
        // "later" is stored as 0 stars, the value reviewAnswer takes for it. A literal "review 0"
        // is refused, so 0 has one spelling and Describe can turn it back into "later".
        std::optional<int32_t> n = w[1] == "later" ? std::optional<int32_t>(0) : ParseInt32(w[1]);
        if (!n || *n < 0 || *n > 5 || (*n == 0 && w[1] != "later")) return "a review gives 1 to 5 stars, or \"later\"";
        step.kind = K::Review;
        step.number = *n;
    } else if (w.size() == 1 &&
               (word == "menu" || word == "minigame" || word == "spin" || word == "exit" || word == "advert")) {
        // Exit is what remains after the other words, so a word added to the condition above needs
        // its own branch here or it would read as "exit".
        step.kind = word == "menu"       ? K::Menu
                    : word == "minigame" ? K::Minigame
                    : word == "spin"     ? K::Spin
                    : word == "advert"   ? K::Advert
                                         : K::Exit;
    } else if (word == "buy" && w.size() == 2) {
        std::optional<int32_t> n = ParseInt32(w[1]);
        if (!n || *n < 1) return "an offer is counted from 1";
        step.kind = K::Buy;
        step.number = *n;
    } else if (word == "wait" && w.size() == 2) {
        std::optional<int32_t> n = ParseInt32(w[1]);
        if (!n || *n < 1) return "a wait takes a number of frames from 1";
        step.kind = K::Wait;
        step.number = *n;
    } else if (w.size() == 1 && (word == "pause" || word == "resume" || word == "quit")) {
        step.kind = word == "pause" ? K::Pause : word == "resume" ? K::Resume : K::Quit;
    } else {
        return "expected a frame number, or a step: \"dialog ok\", \"name TEXT\", \"choice N\", \"list TEXT\", "
               "\"line\", \"end\", \"review N|later\", \"menu\", \"minigame\", \"spin\", \"exit\", \"buy N\", "
               "\"advert\", \"wait N\", \"pause\", \"resume\" or \"quit\"";
    }
    // These checks come last because they need the kind set above. "if wait 5" fails here: passing
    // over works by comparing what is shown, and a wait shows nothing.
    if (step.optional && !IsScreenStep(step.kind)) return "\"if\" goes before a step on what is shown";
    // "key Return name Ann" is accepted, "key Space choice 2" is not.
    if (step.key != platform::Key::None && step.kind != K::Line && step.kind != K::DialogOk && step.kind != K::Name &&
        step.kind != K::List)
        return "a key stands for the tap of \"line\", \"dialog ok\", \"name\" or \"list\" only";
    if (step.optional && (step.kind == K::Spin || step.kind == K::Buy))
        return std::string("a ") + (step.kind == K::Spin ? "spin" : "purchase") +
               " is not passed over: it may take several taps";
    return std::nullopt;
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    InputScript script;
    int number = 0;
    size_t pos = 0;
    // The "<=" gives the text after the last newline its turn, even when it is empty. At the end
    // of the text pos becomes size + 1, which ends the loop. An empty text yields a script with no
    // entries, not an error.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // The cut is made before the words are split, so '#' cannot be part of a name or a list
        // entry: "name A#1" enters "A".
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w = Words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        // The first character picks the stream: a digit starts an event, anything else a step. A
        // leading '-' gets the message about frame numbers, since "-3 tap 1 1" is more likely a
        // bad frame than an unknown step.
        if (w[0].empty() || w[0][0] < '0' || w[0][0] > '9') {
            if (w[0][0] == '-') return fail("a frame number from 1 comes first, not \"" + std::string(w[0]) + "\"");
            Step step;
            step.line = number;
            if (w[0] == "if") {
                step.optional = true;
                w.erase(w.begin());
                if (w.empty()) return fail("\"if\" goes before a step on what is shown");
            }
            if (w[0] == "key") {
                // Three words at least, "key", its name and a step, so that something is left for
                // ParseStep once two are erased. "if" has to come before "key"; after it,
                // ParseStep would meet "if" as an unknown step.
                std::optional<platform::Key> key = w.size() >= 3 ? KeyNamed(w[1]) : std::nullopt;
                if (!key || *key == platform::Key::Escape)
                    return fail("\"key Space\" or \"key Return\" goes before the step it stands for");
                step.key = *key;
                w.erase(w.begin(), w.begin() + 2);
            }
            if (auto why = ParseStep(w, step)) return fail(*why);
            script.steps_.push_back(std::move(step));
            continue;
        }
        Event e;
        e.line = number;
        std::optional<int64_t> frame = ParseInt64(w[0]);
        if (!frame || *frame < 1) return fail("a frame number from 1 comes first, not \"" + std::string(w[0]) + "\"");
        e.frame = *frame;
        // Tested before the plain tap, which also has four words: the other way round, "choice"
        // would be read as an x and refused.
        if (w.size() == 4 && w[1] == "tap" && w[2] == "choice") {
            std::optional<int32_t> n = ParseInt32(w[3]);
            if (!n || *n < 1) return fail("the choice is counted from 1");
            e.kind = Event::Kind::TapChoice;
            e.choice = *n;
        } else if (w.size() == 4 && w[1] == "tap") {
            std::optional<int32_t> x = ParseInt32(w[2]), y = ParseInt32(w[3]);
            if (!x || !y || *x < 0 || *y < 0) return fail("a tap takes two pixel numbers, x and y");
            e.kind = Event::Kind::Tap;
            e.pixel = {static_cast<float>(*x), static_cast<float>(*y)};
        } else if (w.size() == 3 && w[1] == "key" && KeyNamed(w[2])) {
            e.kind = Event::Kind::Key;
            e.key = *KeyNamed(w[2]);
        } else {
            return fail("expected \"tap X Y\", \"tap choice N\" or \"key Space|Return|Escape\" after the frame");
        }
        script.events_.push_back(e);
    }
    // Feed's binary search needs the events ordered by frame. The stable sort keeps entries of the
    // same frame in script order, so two taps at frame 10 are fed as written.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::optional<std::string> text = platform::Files::ReadText(path);
    if (!text) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::optional<InputScript> script = Parse(*text, error);
    if (!script) error = path + ", " + error;
    return script;
}

// Sends exactly the events of this frame and keeps no record of it, so a second call with the same
// frame feeds them again; Install does the counting.
void InputScript::Feed(int64_t frame, const Screen& screen) const {
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const Event& e, int64_t f) { return e.frame < f; });
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
        const Event& e = *it;
        std::string what = "input: frame " + std::to_string(frame) + " " + Describe(e);
        switch (e.kind) {
            case Event::Kind::Tap: {
                // Pixel centres, with y turned to the platform's origin at the bottom.
                float height = static_cast<float>(platform::Screen::height());
                // With a height of 1080, "tap 100 200" becomes (100.5, 879.5), and the top row, y
                // 0, becomes 1079.5.
                platform::InputFeed::Tap({e.pixel.x + 0.5f, height - e.pixel.y - 0.5f});
                break;
            }
            case Event::Kind::TapChoice: {
                std::optional<platform::Vector2> at = screen.choice ? screen.choice(e.choice) : std::nullopt;
                if (!at) {
                    platform::Log::Warning(what + ": no such choice is shown");
                    // Goes on to the next event, past the Info line below. The event is dropped
                    // and not tried again later, unlike a "choice" step, which waits for its
                    // button.
                    continue;
                }
                platform::InputFeed::Tap(*at);
                what += " at " + FormatFloat(at->x) + "," + FormatFloat(at->y);
                break;
            }
            case Event::Kind::Key:
                platform::InputFeed::KeyTap(e.key);
                break;
        }
        platform::Log::Info(what);
    }
}

// Builds the action without running it, so Poll can also ask about later steps. A callback that is
// not set counts as its thing not being shown. Asking about a wait does change state, as it counts
// a frame.
std::optional<InputScript::Stepper::Action> InputScript::Stepper::Ready(const Step& step) {
    using K = Step::Kind;
    auto tap = [key = step.key](const std::optional<Target>& target) -> std::optional<Action> {
        if (!target) return std::nullopt;
        // The target is copied into the action. prepare runs first so that a name or list entry is
        // in place before the OK is pressed, by key or by tap.
        return Action{[t = *target, key] {
                          if (t.prepare) t.prepare();
                          if (key != platform::Key::None) return platform::InputFeed::KeyTap(key);
                          platform::InputFeed::PointerMove(t.at);
                          platform::InputFeed::Tap(t.at);
                      },
                      target->more};
    };
    auto at = [](std::optional<platform::Vector2> where) -> std::optional<Target> {
        if (!where) return std::nullopt;
        return Target{*where, nullptr};
    };
    auto ask = [](const std::function<std::optional<Target>()>& screen) {
        return screen ? screen() : std::nullopt;
    };
    switch (step.kind) {
        case K::DialogOk: return tap(ask(screen_.dialogOk));
        case K::Name: return tap(screen_.nameInput ? screen_.nameInput(step.text) : std::nullopt);
        case K::Choice: return tap(at(screen_.choice ? screen_.choice(step.number) : std::nullopt));
        case K::List: return tap(screen_.listEntry ? screen_.listEntry(step.text) : std::nullopt);
        case K::Line: return tap(ask(screen_.lineWaiting));
        case K::End:
            if (!screen_.endShown || !screen_.endShown()) return std::nullopt;
            // The step only observes: an empty action still goes through Take, so it is logged and
            // the next step gets its turn.
            return Action{[] {}};
        case K::Review: return tap(screen_.reviewAnswer ? screen_.reviewAnswer(step.number) : std::nullopt);
        case K::Menu: return tap(ask(screen_.menuButton));
        case K::Minigame: return tap(ask(screen_.minigameButton));
        case K::Spin: return tap(ask(screen_.machineTap));
        case K::Exit: return tap(ask(screen_.minigameExit));
        case K::Buy: return tap(screen_.shopOffer ? screen_.shopOffer(step.number) : std::nullopt);
        case K::Advert: return tap(ask(screen_.advertClose));
        case K::Wait:
            // Each poll counts one frame: "wait 3" returns nothing at 1 and 2 and is ready at the
            // third poll. Take sets the count back to 0 for the next wait.
            if (++waited_ < step.number) return std::nullopt;
            return Action{[] {}};
        case K::Pause: return Action{[] { platform::FrameLoop::SetPaused(true); }};
        case K::Resume: return Action{[] { platform::FrameLoop::SetPaused(false); }};
        case K::Quit:
            // While transfers are open the step stays unready and is asked again each poll;
            // without the callback it quits at once.
            if (screen_.openTransfers && screen_.openTransfers() > 0) return std::nullopt;
            return Action{[] { platform::FrameLoop::RequestQuit(); }};
    }
    return std::nullopt;
}

// The logged frame is the coming one, which is where the input is seen. An action with more set
// leaves next_ alone, so a spin is asked for its next tap until the one that ends the outcome.
void InputScript::Stepper::Take(const Action& action) {
    platform::Log::Info("input: frame " + std::to_string(platform::Time::frameCount() + 1) + " step " +
                        std::to_string(next_ + 1) + " " + Describe(steps_[next_]));
    action.run();
    if (!action.more) ++next_;
    // Starting from zero makes the next tap settle anew, also within one spin. For a screen step
    // that means two quiet polls and then eight with its screen up, so the tenth poll after this
    // one at the earliest.
    shownFor_ = laterFor_ = waited_ = 0;
    quiet_ = 2;  // a tap's press and release, before the next step looks again
}

void InputScript::Stepper::Poll() {
    if (done()) return;
    if (quiet_ > 0) {
        --quiet_;
        return;
    }
    const Step& step = steps_[next_];
    // Steps that do not look at the screen act on the first poll they are ready.
    int settle = IsScreenStep(step.kind) ? kSettleFrames : 1;
    std::optional<Action> action = Ready(step);
    // Counts polls in a row: one poll without the screen starts the count again, so something that
    // flickers up while opening is not tapped.
    shownFor_ = action ? shownFor_ + 1 : 0;
    if (action && shownFor_ >= settle) return Take(*action);
    // An optional step is passed over once a later one could act instead: the first ready screen step
    // among the optional ones that follow it and the first one that is not optional.
    if (!step.optional || action) {
        // A step that must be taken, or an optional one whose own screen is up, is never passed
        // over, and any count towards that is lost.
        laterFor_ = 0;
        return;
    }
    // later equal to next_ stands for no later step being ready.
    size_t later = next_;
    // For "if dialog ok", "if name Ann", "menu", "line" this asks about the name, then the menu,
    // and stops there because the menu is not optional. Ending at the first step that is not a
    // screen step also keeps a wait from being counted before its turn.
    for (size_t j = next_ + 1; j < steps_.size() && IsScreenStep(steps_[j].kind); ++j) {
        if (Ready(steps_[j])) {
            later = j;
            break;
        }
        if (!steps_[j].optional) break;
    }
    // The same later step has to stay ready poll after poll: a different one starts the count at
    // 1, none at all sets it to 0.
    laterFor_ = later != next_ && later == laterStep_ ? laterFor_ + 1 : (later != next_ ? 1 : 0);
    laterStep_ = later;
    if (laterFor_ < kSettleFrames) return;
    // Skips every step before the later one, not just the current one, with a log line for each.
    for (; next_ < later; ++next_)
        platform::Log::Info("input: frame " + std::to_string(platform::Time::frameCount() + 1) + " step " +
                            std::to_string(next_ + 1) + " " + Describe(steps_[next_]) + " passed over");
    // The later step has been up for these polls already, so they count as its own: with 8 carried
    // over, the next poll makes 9 and takes it at once if it is still ready.
    shownFor_ = laterFor_;
    laterFor_ = 0;
}

std::string InputScript::Stepper::Waiting() const {
    if (done()) return {};
    const Step& step = steps_[next_];
    return "step " + std::to_string(next_ + 1) + " (line " + std::to_string(step.line) + ") \"" + Describe(step) + "\"";
}

std::shared_ptr<const InputScript::Stepper> InputScript::Install(InputScript script, Screen screen) {
    auto shared = std::make_shared<const InputScript>(std::move(script));
    // What is fed between two frames is seen in the next one.
    int64_t now = platform::Time::frameCount();
    // Catches up on frames already gone: installed at frame count 4, the events of frames 1 to 5
    // are all fed now, in order, ahead of frame 5.
    for (int64_t f = 1; f <= now + 1; ++f) shared->Feed(f, screen);
    // The loop may run a copy of the hook: the frames fed so far and the steps are kept outside it.
    auto fed = std::make_shared<int64_t>(now + 1);
    // The stepper holds its own copy of the steps and the callbacks, so it does not depend on the
    // shared script staying alive.
    auto stepper = std::make_shared<Stepper>(shared->steps(), screen);
    platform::FrameLoop::AddPollHook([shared, screen, fed, stepper] {
        // If the frame count moved on by more than one since the last call, the frames between are
        // fed too. fed only grows, so no frame's events are sent twice from here.
        int64_t next = platform::Time::frameCount() + 1;
        while (*fed < next) shared->Feed(++*fed, screen);
        // After the events, so in a frame with both, the event comes first. The stepper's counts
        // are in polls, so they match frames only with one call a frame.
        stepper->Poll();
    });
    // Shared with the hook, which goes on polling it. Through the const pointer the caller can ask
    // for progress but cannot call Poll and upset the counts.
    return stepper;
}

}  // namespace player::app
