#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "particles/BundleData.h"
#include "particles/SimEffect.h"

namespace player {

// Plays one sequence record: timed entries that each start an emitter of the bundle at the sequence's
// position with a random extra rotation, at most one entry per frame. The emitters it starts are not its
// children: they stay where they were placed.
class EffectSequence : public SimEffect {
public:
    explicit EffectSequence(std::shared_ptr<const BundleData::Sequence> data);

    void Init(ParticleSpawner& spawner) override;
    void Update(float dt, ParticleList& particles, ParticleSpawner& spawner) override;

    // The emitter id an entry's componentId names: a decimal 32-bit signed integer, white space around it
    // and a leading sign allowed; none for anything else, including a number beyond 32 bits.
    static std::optional<int32_t> ParseComponentId(std::string_view text);

    const BundleData::Sequence& data() const { return *data_; }
    float elapsed() const { return elapsed_; }
    float nextEffectTime() const { return nextEffectTime_; }
    int32_t effectIndex() const { return effectIndex_; }

private:
    void SelectNext();

    std::shared_ptr<const BundleData::Sequence> data_;
    float elapsed_ = 0.0f;
    float nextEffectTime_ = 0.0f;
    int32_t effectIndex_ = -1;
};

}  // namespace player
