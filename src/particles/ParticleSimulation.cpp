/*
 * Runs one particle effect from start to teardown. The constructor builds the display object and
 * renderer, then starts the root emitter through Spawn, the same path child effects take. Effects
 * and particles are handed the simulation as their ParticleSpawner, so their requests for child
 * effects, random numbers and room for births come back here while Update is still walking its
 * lists. Update therefore only appends during its passes and erases afterwards. Spawn and
 * RoomForEffect share spawnDepth_, the number of starts in progress.
 */
#include "particles/ParticleSimulation.h"

#include <algorithm>
#include <string_view>

#include "particles/EffectSequence.h"
#include "particles/ParticleEmitter.h"
#include "platform/math/Quaternion.h"
#include "platform/services/Log.h"
#include "util/Numbers.h"

namespace player {

namespace {

constexpr float kRadToDeg = 57.29577951308232f;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ParticleSimulation::ParticleSimulation(int32_t emitterId, std::shared_ptr<const BundleData> bundle,
                                       std::shared_ptr<const AtlasData> atlas, std::shared_ptr<platform::Texture2D> texture,
                                       platform::Transform* parent, const RendererFactory& makeRenderer,
                                       std::shared_ptr<platform::Random> random)
    : bundle_(std::move(bundle)), atlas_(std::move(atlas)), random_(std::move(random)) {
    platform::Object* object = platform::Object::Create("particles", parent);
    if (parent && parent->object()) object->SetLayer(parent->object()->layer());
    displayObject_ = platform::Ref<platform::Object>(object);
    if (makeRenderer) renderer_ = platform::Ref<ParticleRenderer>(makeRenderer(*object, texture));

    BundleData::Spawn root;
    root.type = 0;
    root.id = emitterId;
    root.scale = 1;
    root.adoptRotation = false;
    // Must come last: starting the root already reads bundle_ and atlas_, and may draw from
    // random_ for the sprite's frame time.
    Spawn(root);
}

ParticleSimulation::~ParticleSimulation() { destroy(); }

platform::Random& ParticleSimulation::random() { return random_ ? *random_ : platform::Random::Global(); }

void ParticleSimulation::Update(float dt) {
    if (!running) return;
    // By index: effects started during the pass are advanced in the same pass.
    for (size_t i = 0; i < effects_.size(); ++i) {
        // The copy of the pointer matters: the effect's Update can call Spawn, which appends to
        // effects_ and may reallocate it, so a reference into the vector could dangle.
        std::shared_ptr<SimEffect> effect = effects_[i];
        effect->Update(dt, particles_, *this);
    }
    // Particles start effects here but no particles, so the list stays put during the pass.
    for (size_t i = 0; i < particles_.size(); ++i)
        if (!particles_[i].dead) particles_[i].Update(dt, *this);
    // Erasing waits until both passes are over, so no index shifts under them. An effect that
    // finished this frame has still had its Update, and a child dropped here lives on while its
    // emitter's children_ holds it. Effects that particles started in the second pass get their
    // first Update from the next call.
    std::erase_if(effects_, [](const std::shared_ptr<SimEffect>& e) { return e->finished; });
    std::erase_if(particles_, [](const Particle& p) { return p.dead; });
    if (ParticleRenderer* r = renderer_.get()) r->Render(particles_);
}

// The position is remembered in localPosition_ because the transform is written as a whole vector:
// setX(5) after setY(2) writes (5, 2, z). The field keeps changing even when there is no display
// object.
void ParticleSimulation::setX(float x) {
    localPosition_.x = x;
    if (platform::Object* o = displayObject_.get()) o->transform().SetLocalPosition(localPosition_);
}

void ParticleSimulation::setY(float y) {
    localPosition_.y = y;
    if (platform::Object* o = displayObject_.get()) o->transform().SetLocalPosition(localPosition_);
}

void ParticleSimulation::setZ(float z) {
    localPosition_.z = z;
    if (platform::Object* o = displayObject_.get()) o->transform().SetLocalPosition(localPosition_);
}

void ParticleSimulation::setScale(float s) {
    if (platform::Object* o = displayObject_.get()) o->transform().SetLocalScale({s, s, 1});
}

void ParticleSimulation::setRotation(float radians) {
    // Euler is given degrees here: a quarter turn of 1.5708 radians becomes about 90.
    if (platform::Object* o = displayObject_.get())
        o->transform().SetLocalRotation(platform::Quaternion::Euler(0, 0, radians * kRadToDeg));
}

void ParticleSimulation::setName(const std::string& name) {
    if (platform::Object* o = displayObject_.get()) o->SetName(name);
}

void ParticleSimulation::setTint(platform::Color color, float saturation) {
    if (ParticleRenderer* r = renderer_.get()) r->SetColor(color, saturation);
}

// The renderer goes first, as it is a component of the object destroyed next. Resetting both
// handles keeps the destructor from releasing the renderer again after an explicit call. The
// effects and particles stay in their lists, and Update goes on advancing them while running is
// true, only without drawing.
void ParticleSimulation::destroy() {
    if (ParticleRenderer* r = renderer_.get()) r->Release();
    renderer_.Reset();
    platform::Destroy(displayObject_.get());
    displayObject_.Reset();
}

std::shared_ptr<SimEffect> ParticleSimulation::Spawn(const BundleData::Spawn& request) {
    // Tested before the limits, so a request of unknown type never causes a limit warning.
    if (request.type != 0 && request.type != 1) return nullptr;
    if (!RoomForEffect()) return nullptr;
    // Emitters start their child effects as they start: a bundle whose emitters name each other as
    // children would otherwise nest without end.
    if (spawnDepth_ >= kMaxSpawnDepth) {
        if (!saidDepthLimit_) {
            saidDepthLimit_ = true;
            platform::Log::Warning("Particle effect: child effects nest deeper than " + FormatInt(kMaxSpawnDepth) +
                                   " levels; the deeper ones are not started");
        }
        return nullptr;
    }
    // Counts starts nested through Init: the root sees depth 0, its child 1, and so on. Depths 0
    // to 31 pass the test above, so 32 levels start and the next is refused. Both helpers must
    // return through the decrement, or later starts would be counted too deep.
    ++spawnDepth_;
    std::shared_ptr<SimEffect> effect = request.type == 1 ? SpawnSequence(request.id) : SpawnEmitter(request.id);
    --spawnDepth_;
    if (effect) {
        effect->adoptRotation = request.adoptRotation;
        // Taken before the caller adds its own turn. With a child at 0.5 and its emitter at 1.0,
        // baseRotation stays 0.5 while ParticleEmitter::Init raises rotation to 1.5; the emitter's
        // Update then sets 0.5 plus its current rotation. Captured later, the emitter's turn would
        // count twice.
        effect->baseRotation = effect->rotation;
    }
    return effect;
}

std::shared_ptr<SimEffect> ParticleSimulation::SpawnEmitter(int32_t id) {
    if (!bundle_) return nullptr;
    // Null records are skipped, and of several with the same id the first wins.
    auto found = std::find_if(bundle_->emitters.begin(), bundle_->emitters.end(),
                              [id](const auto& e) { return e && e->id == id; });
    if (found == bundle_->emitters.end()) return nullptr;
    auto emitter = std::make_shared<ParticleEmitter>(*found, MakeSprite((*found)->particleSettings.get()));
    emitter->Init(*this);
    // Appended after Init, so child effects stand before their emitter in the list. Update thus
    // advances a child first, at the position its emitter last gave it.
    effects_.push_back(emitter);
    return emitter;
}

std::shared_ptr<SimEffect> ParticleSimulation::SpawnSequence(int32_t id) {
    if (!bundle_) return nullptr;
    auto found = std::find_if(bundle_->sequences.begin(), bundle_->sequences.end(),
                              [id](const auto& s) { return s && s->id == id; });
    if (found == bundle_->sequences.end()) return nullptr;
    auto sequence = std::make_shared<EffectSequence>(*found);
    sequence->Init(*this);
    effects_.push_back(sequence);
    return sequence;
}

std::shared_ptr<const ParticleSprite> ParticleSimulation::MakeSprite(const BundleData::Settings* settings) {
    if (!settings || !atlas_) return nullptr;
    static const BundleData::ComponentParams kNoParams;
    const BundleData::ComponentParams& params = settings->componentParams ? *settings->componentParams : kNoParams;
    if (settings->componentType == 1) {
        // The frames "mc_<id>_…", in the text order of their keys.
        const std::string prefix = "mc_" + settings->componentID + "_";
        std::vector<const AtlasData::Frame*> frames;
        // Keys sharing a prefix are adjacent in the ordered map, so the scan starts at the first
        // candidate and stops at the first mismatch. The closing underscore of the prefix keeps id
        // "1" from taking the frames of "12". Text order puts "mc_7_10" before "mc_7_2".
        for (auto it = atlas_->frames.lower_bound(prefix); it != atlas_->frames.end() && StartsWith(it->first, prefix); ++it)
            if (it->second) frames.push_back(it->second.get());
        if (frames.empty()) return nullptr;
        // Drawn once per sprite, so all particles of the emitter share one frame time. Nothing is
        // drawn when no frame matched, which matters for the sequence of a seeded generator.
        float frameTime = random().RangeFloat(params.animationSpeedMin, params.animationSpeedMax);
        return std::make_shared<AnimatedSprite>(frames, params.anchorX, params.anchorY, frameTime, params.loop);
    }
    if (settings->componentType == 0) {
        const AtlasData::Frame* frame = atlas_->FindFrame(settings->componentID);
        if (!frame) return nullptr;
        return std::make_shared<StillSprite>(*frame, params.anchorX, params.anchorY);
    }
    return nullptr;
}

bool ParticleSimulation::RoomForEffect() {
    // Effects still being started (their children start first) count already.
    if (effects_.size() + static_cast<size_t>(spawnDepth_) < kMaxEffects) return true;
    if (!saidEffectLimit_) {
        saidEffectLimit_ = true;
        platform::Log::Warning("Particle effect: more than " + FormatInt(kMaxEffects) +
                               " live effects; further ones are not started");
    }
    return false;
}

bool ParticleSimulation::RoomForParticle(const ParticleList& particles) {
    if (particles.size() < kMaxParticles) return true;
    if (!saidParticleLimit_) {
        saidParticleLimit_ = true;
        platform::Log::Warning("Particle effect: more than " + FormatInt(kMaxParticles) +
                               " live particles; further births are dropped");
    }
    return false;
}

}  // namespace player
