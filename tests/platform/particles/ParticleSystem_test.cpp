// The engine particle effect stand-in: when it plays, stops and ends, and what its copies share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/WorldFixture.h"
#include "platform/particles/ParticleSystem.h"

namespace {

using platform::ParticleSystem;

// A playing that lasts `frames` steps, each runner journalled by where it was made.
class CountingRunner : public ParticleSystem::Runner {
public:
    // By the time the body runs, the parameter has been moved from, so the note is built from the
    // member. The journal is held by reference and must outlive the runner, whose destructor
    // writes to it too.
    CountingRunner(int frames, std::vector<std::string>& journal, std::string where)
        : left_(frames), journal_(journal), where_(std::move(where)) {
        journal_.push_back("start " + where_);
    }
    // Written on destruction, so "end" marks when the system lets go of the runner, whether it ran
    // out or was stopped.
    ~CountingRunner() override { journal_.push_back("end " + where_); }
    // Counts steps and ignores their length: made with 3, it is alive after two steps and not
    // after the third.
    void Step(float) override { --left_; }
    bool alive() const override { return left_ > 0; }

private:
    int left_;
    std::vector<std::string>& journal_;
    std::string where_;
};

class ParticleSystemTest : public WorldTest {
protected:
    ParticleSystem* Make(const std::string& name, int frames) {
        auto* ps = platform::Object::Create(name)->AddComponent<ParticleSystem>();
        // The object's name is read when a runner is made, not when the factory is set, so a
        // renamed copy is journalled under its new name.
        ps->SetRunnerFactory([this, frames](platform::Transform& where) {
            return std::make_unique<CountingRunner>(frames, journal, where.object()->name());
        });
        return ps;
    }
};

TEST_F(ParticleSystemTest, PlaysUntilItsRunnerEndsThenKeepsOrDestroysItsObject) {
    struct Case {
        ParticleSystem::StopAction action;
        bool objectLeft;
    };
    for (const Case& c : {Case{ParticleSystem::StopAction::None, true}, Case{ParticleSystem::StopAction::Destroy, false}}) {
        journal.clear();
        ParticleSystem* ps = Make("fx", 3);
        ps->SetStopAction(c.action);
        platform::Ref<platform::Object> object(ps->object());
        ps->Play();
        Frames(2);
        EXPECT_TRUE(ps->isPlaying());
        Frames(1);
        // The reference is tested first because under Destroy the object may be gone, and ps would
        // then point at nothing valid.
        EXPECT_FALSE(object && ps->isPlaying());
        Frames(1);
        EXPECT_EQ(static_cast<bool>(object), c.objectLeft);
        EXPECT_EQ(journal, (std::vector<std::string>{"start fx", "end fx"}));
        // Under None the object is still there; it goes before the next case makes another "fx".
        platform::Destroy(object.get());
        Frames(1);
    }
}

TEST_F(ParticleSystemTest, StopEndsAtOnceReplayStartsAfreshAndAHiddenObjectPlaysNothing) {
    ParticleSystem* ps = Make("fx", 100);
    ps->Play();
    ps->Play();  // from the beginning again
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    ps->object()->SetActive(false);  // hiding ends it
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_FALSE(ps->isPlaying());
    // Three pairs: the second Play ends the first runner, Stop the second, and hiding the third.
    // The Play on the hidden object adds nothing.
    EXPECT_EQ(journal, (std::vector<std::string>{"start fx", "end fx", "start fx", "end fx", "start fx", "end fx"}));

    // Played when shown, when asked to.
    ps->SetPlayOnAwake(true);
    ps->object()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, ACopyOfAHiddenTemplatePlaysUnderItselfWithTheTemplatesSettings) {
    ParticleSystem* original = Make("template", 2);
    original->SetStopAction(ParticleSystem::StopAction::Destroy);
    original->object()->SetActive(false);
    auto* parent = platform::Object::Create("parent");
    auto* copy = platform::Object::Instantiate(original, &parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->stopAction(), ParticleSystem::StopAction::Destroy);
    copy->object()->SetName("copy");
    // The copy has to be shown first, since a hidden object plays nothing.
    copy->object()->SetActive(true);
    copy->Play();
    EXPECT_FALSE(original->isPlaying());
    Frames(3);
    // One pair, under the copy's name: the runner factory came along with the copy, and the
    // template never played.
    EXPECT_EQ(journal, (std::vector<std::string>{"start copy", "end copy"}));
    EXPECT_EQ(parent->childCount(), 0);
    EXPECT_FALSE(original->destroyed());
}

}  // namespace
