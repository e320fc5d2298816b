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

std::string Describe(const InputScript::Event& e) {
    switch (e.kind) {
        case InputScript::Event::Kind::Tap:
            return "tap " + FormatFloat(e.pixel.x) + " " + FormatFloat(e.pixel.y);
        case InputScript::Event::Kind::TapChoice:
            return "tap choice " + std::to_string(e.choice);
        case InputScript::Event::Kind::Key:
            break;
    }
    return std::string("key ") + (e.key == platform::Key::Space ? "Space" : "Escape");
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    InputScript script;
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w = Words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        Event e;
        e.line = number;
        std::optional<int64_t> frame = ParseInt64(w[0]);
        if (!frame || *frame < 1) return fail("a frame number from 1 comes first, not \"" + std::string(w[0]) + "\"");
        e.frame = *frame;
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
        } else if (w.size() == 3 && w[1] == "key" && (w[2] == "Space" || w[2] == "Escape")) {
            e.kind = Event::Kind::Key;
            e.key = w[2] == "Space" ? platform::Key::Space : platform::Key::Escape;
        } else {
            return fail("expected \"tap X Y\", \"tap choice N\" or \"key Space|Escape\" after the frame");
        }
        script.events_.push_back(e);
    }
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

void InputScript::Feed(int64_t frame, const ChoiceLocator& locator) const {
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const Event& e, int64_t f) { return e.frame < f; });
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
        const Event& e = *it;
        std::string what = "input: frame " + std::to_string(frame) + " " + Describe(e);
        switch (e.kind) {
            case Event::Kind::Tap: {
                // Pixel centres, with y turned to the platform's origin at the bottom.
                float height = static_cast<float>(platform::Screen::height());
                platform::InputFeed::Tap({e.pixel.x + 0.5f, height - e.pixel.y - 0.5f});
                break;
            }
            case Event::Kind::TapChoice: {
                std::optional<platform::Vector2> at = locator ? locator(e.choice) : std::nullopt;
                if (!at) {
                    platform::Log::Warning(what + ": no such choice is shown");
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

void InputScript::Install(InputScript script, ChoiceLocator locator) {
    auto shared = std::make_shared<const InputScript>(std::move(script));
    // What is fed between two frames is seen in the next one.
    int64_t now = platform::Time::frameCount();
    for (int64_t f = 1; f <= now + 1; ++f) shared->Feed(f, locator);
    // The loop may run a copy of the hook: the frames fed so far are kept outside it.
    auto fed = std::make_shared<int64_t>(now + 1);
    platform::FrameLoop::AddPollHook([shared, locator, fed] {
        int64_t next = platform::Time::frameCount() + 1;
        while (*fed < next) shared->Feed(++*fed, locator);
    });
}

}  // namespace player::app
