/*
 * Starts the entries of a sequence record one after another as time passes. Init selects the first
 * entry and must run before Update, which would otherwise index the list with -1. Update waits for
 * the selected entry's time, tries to spawn it and calls SelectNext, which sets finished once the
 * list is used up.
 */
#include "particles/EffectSequence.h"

#include <limits>

namespace player {

EffectSequence::EffectSequence(std::shared_ptr<const BundleData::Sequence> data) : data_(std::move(data)) {}

void EffectSequence::Init(ParticleSpawner&) {
    effectIndex_ = -1;
    SelectNext();
}

void EffectSequence::SelectNext() {
    ++effectIndex_;
    if (static_cast<size_t>(effectIndex_) < data_->effects.size()) {
        // Entry delays count from the start of the sequence; they do not add up.
        const auto& entry = data_->effects[static_cast<size_t>(effectIndex_)];
        // With a sequence delay of 1 and entry delays of 0.5 and 0.25 the times are 1.5 and 1.25;
        // the second has already passed when it is selected, so it starts on the next Update.
        nextEffectTime_ = data_->delay + (entry ? entry->delay : 0.0f);
    } else {
        finished = true;
    }
}

void EffectSequence::Update(float dt, ParticleList&, ParticleSpawner& spawner) {
    if (finished) return;
    elapsed_ += dt;
    if (elapsed_ < nextEffectTime_) return;
    const auto& entry = data_->effects[static_cast<size_t>(effectIndex_)];
    if (entry && entry->componentType == 2) {
        if (auto id = ParseComponentId(entry->componentId)) {
            BundleData::Spawn request;
            request.type = 0;
            request.id = *id;
            request.scale = spawner.random().RangeFloat(entry->scaleMin, entry->scaleMax);
            if (auto effect = spawner.Spawn(request)) {
                effect->position = position;
                effect->rotation = rotation + spawner.random().RangeFloat(entry->rotationMin, entry->rotationMax);
            }
        }
    }
    // Runs even when nothing was spawned, so a null, unparsable or refused entry is passed over
    // and does not stall the rest.
    SelectNext();
}

std::optional<int32_t> EffectSequence::ParseComponentId(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Never wraps: a number beyond 32 bits names no emitter.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
    }
    // The loop lets 2147483648 through so that -2147483648 can be read; without the minus sign the
    // range check below turns it away.
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace player
