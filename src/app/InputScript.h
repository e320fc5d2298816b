#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"
#include "platform/math/Vector.h"

namespace player::app {

// Input for a run, read from a script and fed to the platform's input feed at given frames, so that taps
// take the real hit tests and routing. One event a line, '#' starts a comment:
//   <frame> tap <x> <y>       a tap at a pixel of the frame, counted from its top-left corner
//   <frame> tap choice <n>    a tap on the centre of the n-th choice button shown (from 1)
//   <frame> key Space|Escape  a key pressed and released
// An event is seen in the input of its frame (its release in the next one).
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
    // The screen position (pixels, origin bottom-left) of the n-th choice button's centre, if one is shown.
    using ChoiceLocator = std::function<std::optional<platform::Vector2>(int n)>;

    // Nothing, with a message naming the line, for a script that does not read.
    static std::optional<InputScript> Parse(std::string_view text, std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);

    const std::vector<Event>& events() const { return events_; }

    // Feeds each frame's events between the frames, from now on for as long as the process runs.
    static void Install(InputScript script, ChoiceLocator locator);
    // Feeds the events of one frame now (what the installed feed does before that frame).
    void Feed(int64_t frame, const ChoiceLocator& locator) const;

private:
    std::vector<Event> events_;  // by frame, then line
};

}  // namespace player::app
