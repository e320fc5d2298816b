#pragma once

// A real engine in a fresh world, modules that write what they are told into one journal, and resource
// loaders that finish a few frames after they were started.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/DialogueCommands.h"
#include "commands/FlowCommands.h"
#include "engine/Engine.h"
#include "engine/PlaybackSettings.h"
#include "platform/core/Behaviour.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/Guid.h"
#include "platform/services/Log.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/ResourceSet.h"
#include "storage/resources/TypedResource.h"
#include "util/Numbers.h"

namespace enginetest {

using namespace player;

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    void Clear() { lines.clear(); }
    // The lines that start with a prefix, in order.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// How the journal names a command: its id, or "T:" and the line for the dialogue lines that the expansion
// makes (their ids are new GUIDs).
inline std::string Label(const Command* c) {
    if (!c) return "null";
    if (auto* text = dynamic_cast<const Text*>(c)) return "T:" + text->text;
    return c->id;
}

inline std::string Ids(const CommandList& commands) {
    std::string out;
    for (auto& c : commands) {
        if (!out.empty()) out += ",";
        out += Label(c.get());
    }
    return out;
}

// Loads complete from the pump behaviour, `delayFrames` frames after they were started (0: at once).
struct PendingLoads {
    struct Pending {
        int framesLeft;
        std::function<void()> complete;
    };
    static std::deque<Pending>& Queue() {
        static std::deque<Pending> queue;
        return queue;
    }
    static int& DelayFrames() {
        static int delay = 2;
        return delay;
    }
    static std::vector<std::string>& Released() {
        static std::vector<std::string> released;
        return released;
    }
    static int& Started() {
        static int started = 0;
        return started;
    }
    static void Reset() {
        Queue().clear();
        DelayFrames() = 2;
        Released().clear();
        Started() = 0;
    }
    // One frame passes: the loads whose time has come complete (in the order they started).
    static void Pump() {
        std::vector<std::function<void()>> due;
        for (auto it = Queue().begin(); it != Queue().end();) {
            if (--it->framesLeft <= 0) {
                due.push_back(std::move(it->complete));
                it = Queue().erase(it);
            } else {
                ++it;
            }
        }
        for (auto& complete : due) complete();
    }
};

// A text resource: the key of its paths, prefixed by "loaded:".
class DelayedText : public TypedResource<std::string> {
public:
    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override {
        ++PendingLoads::Started();
        auto self = std::static_pointer_cast<DelayedText>(shared_from_this());
        std::string key = ResourceSet::MakeKey(paths);
        auto complete = [self, key, onComplete = std::move(onComplete)] {
            self->asset = std::make_shared<std::string>("loaded:" + key);
            self->key_ = key;
            onComplete();
        };
        if (PendingLoads::DelayFrames() <= 0)
            complete();
        else
            PendingLoads::Queue().push_back({PendingLoads::DelayFrames(), std::move(complete)});
    }
    void Release() override {
        if (asset) PendingLoads::Released().push_back(key_);
        asset.reset();
    }

private:
    std::string key_;
};

class LoadPump : public platform::Behaviour {
protected:
    void Update() override { PendingLoads::Pump(); }
};

// A module that journals every call as "<name>:<Call>(...)" and can be told to accept, throw, capture or
// consume.
class RecordingModule : public IEngineModule,
                        public IInputHandler,
                        public IVariablesListener,
                        public ISettingsListener,
                        public IEngineResetListener {
public:
    RecordingModule(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

    // Resources asked for per command: one DelayedText under (name, command label).
    bool requestResources = false;
    // A resource asked for in every batch, when not empty.
    std::string commonResource;
    // Which commands it accepts (by default none); accepted commands get an event that journals "Fire".
    std::function<bool(const Command&)> accepts;
    bool throwInPreload = false, throwInApply = false, throwInStart = false;
    bool capturing = false;
    bool consumes = false;
    bool journalUpdates = true;
    std::function<void()> onUpdate;
    std::string lastSettings;

    void SetModuleActive(bool active) override { Note(std::string("Active(") + (active ? "1" : "0") + ")"); }
    void PreloadCommands(const CommandList& commands, ResourceRequests& requests) override {
        Note("Preload(" + Ids(commands) + ")");
        if (throwInPreload) throw Error("preload failed");
        if (requestResources)
            for (auto& c : commands)
                if (c) requests.Add<DelayedText>({name_, Label(c.get())});
        if (!commonResource.empty() && !commands.empty()) requests.Add<DelayedText>({commonResource});
    }
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) override {
        std::string seen;
        if (requestResources) {
            auto text = resources.Get<std::string>({name_, Label(command.get())});
            seen = text ? " " + *text : " none";
        }
        Note("Apply(" + Label(command.get()) + seen + ")");
        if (throwInApply) throw Error("apply failed");
        if (!accepts || !accepts(*command)) return false;
        std::string label = Label(command.get());
        animator.AddEvent(TimelineId(command->id), command->startTime, [this, label](float) { Note("Fire(" + label + ")"); });
        return true;
    }
    void StartCommands(TimelineAnimator&, const CommandList& commands, ResourceLookup&) override {
        Note("Start(" + Ids(commands) + ")");
        if (throwInStart) throw Error("start failed");
    }
    void UpdateModule(TimelineAnimator&, float dt) override {
        if (journalUpdates) Note("Update(" + FormatFloat(dt) + ")");
        if (onUpdate) onUpdate();
    }
    bool IsCapturingInput() override { return capturing; }
    bool OnInput(int x, int y, int w, int h) override {
        Note("Input(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
             std::to_string(h) + ")");
        return consumes;
    }
    void OnVariablesChanged(const OrderedMap<std::string, std::string>& variables) override {
        std::string text;
        for (auto& [k, v] : variables) text += k + "=" + v + ";";
        Note("Variables(" + text + ")");
    }
    void ApplySettings(const PlaybackSettings& settings) override {
        Note("Settings(" + FormatFloat(settings.mainVolume) + ")");
    }
    void OnEngineReset() override { Note("Reset"); }

    void Note(const std::string& what) { journal_.Add(name_ + ":" + what); }

private:
    Journal& journal_;
    std::string name_;
};

// Distinct classes, since the engine keeps one module per exact class.
template <int N>
class Module : public RecordingModule {
public:
    using RecordingModule::RecordingModule;
};

// A command class of the tests, stored nowhere.
class Step : public Command {
public:
    explicit Step(std::string stepId = Command::NewId(), float time = 0.0f) {
        id = std::move(stepId);
        startTime = time;
    }
};

inline std::shared_ptr<Step> MakeStep(std::string id, float time = 0.0f) {
    return std::make_shared<Step>(std::move(id), time);
}

inline std::shared_ptr<ContentCommand> MakeLine(std::string id, float time, std::string text) {
    auto line = std::make_shared<ContentCommand>();
    line->id = std::move(id);
    line->startTime = time;
    line->speaker = "Ann";
    line->text = std::move(text);
    return line;
}

inline std::shared_ptr<Jump> MakeJump(std::string id, float time, std::string next) {
    auto j = std::make_shared<Jump>();
    j->id = std::move(id);
    j->startTime = time;
    j->nextID = std::move(next);
    return j;
}

// Stands in for the dialogue module: shows lines and waits for a tap at every WaitInput (the timeline
// segment ends there); Tap() continues at the wait's next id.
class DialogueStandIn : public IEngineModule {
public:
    explicit DialogueStandIn(Journal& journal) : journal_(journal) {}

    std::string waitingFor;  // the next id of the wait reached last

    void SetModuleActive(bool) override {}
    void PreloadCommands(const CommandList&, ResourceRequests&) override {}
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup&) override {
        if (auto text = std::dynamic_pointer_cast<Text>(command)) {
            animator.AddEvent(TimelineId(command->id), command->startTime,
                              [this, text](float) { journal_.Add("Line(" + text->text + ")"); });
            return true;
        }
        if (auto wait = std::dynamic_pointer_cast<WaitInput>(command)) {
            animator.AddEvent(TimelineId(command->id), command->startTime, [this, wait](float) {
                journal_.Add("Wait(" + wait->id + ">" + wait->nextID + ")");
                waitingFor = wait->nextID;
            });
            animator.BeginSegment();
            return true;
        }
        return false;
    }
    void StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) override {}
    void UpdateModule(TimelineAnimator&, float) override {}

    void Tap() {
        std::string next = waitingFor;
        waitingFor.clear();
        Engine::Jump(next, true, nullptr);
    }

private:
    Journal& journal_;
};

inline std::shared_ptr<Chapter::CommandState> State(std::string id, CommandList commands) {
    auto state = std::make_shared<Chapter::CommandState>();
    state->id = std::move(id);
    state->commands = std::move(commands);
    return state;
}

inline std::shared_ptr<Chapter> MakeChapter(std::string id, std::vector<std::shared_ptr<Chapter::CommandState>> states) {
    auto chapter = std::make_shared<Chapter>();
    chapter->id = std::move(id);
    chapter->states = std::move(states);
    return chapter;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        Engine::ResetForTests();
        ResourceProvider::Reset();
        ResourceSet::Reset();
        PendingLoads::Reset();
        platform::Guid::SetSource(platform::Guid::SeededSource(7));
        platform::Object::Create("Loads")->AddComponent<LoadPump>();
        engine = platform::Object::Create("Engine")->AddComponent<Engine>();
    }
    void TearDown() override {
        // The list may refer to modules of the test that are gone already: forget it before the world goes.
        Engine::ResetForTests();
        platform::World::Reset();
        Engine::ResetForTests();
        ResourceProvider::Reset();
        PendingLoads::Reset();
        platform::Guid::Reset();
        platform::Log::SetQuiet(false);
    }
    static void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) platform::FrameLoop::Step(dt);
    }

    Engine* engine = nullptr;
    Journal journal;
    platform::LogCapture log;
};

}  // namespace enginetest
