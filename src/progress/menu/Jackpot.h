#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animation/TimelineAnimator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Texture.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/services/Random.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/menu/Minigame.h"

namespace player {

// Where a spin stands; each tap moves it on (see Jackpot::UpdatePhase).
enum class JackpotPhase : int32_t {
    Idle,              // waiting for a tap to spin
    WaitingForResult,  // the spin was asked of the server
    StopReel1,         // the reels spin; the next tap stops the named reel
    StopReel2,
    StopReel3,
    Settling,       // waiting for the last reel to come to rest
    ShowingResult,  // the win or loss effects; the next tap after they end finishes the spin
};

// The slot machine, the app's only minigame, registered as "slot". The server decides every spin (through
// the spin requester the app passes in); the machine only stages it: three reels that spin until tapped
// and roll onto their symbols, then a chest-and-coins win effect or a turning loss text. Its animations
// run on a timeline of its own, and one more per reel. The screen (its camera, canvas, pictures and
// sounds) is built in code and handed over through the scene fields below before the object first wakes.
// Main thread only; the spin requester may answer at once or frames later, and an answer that comes
// after the spin was given up is ignored.
class Jackpot : public platform::Behaviour, public Minigame {
public:
    // One reel: a strip of every symbol, turned by `position` (symbol i is centred at i / n).
    struct Reel {
        float centerScale = 1;
        std::vector<platform::Ref<platform::ui::Image>> symbols;
        platform::Ref<platform::ui::RectTransform> rect;
        float position = 0;  // 0 to 1
        float spinSpeed = 0;  // turns per second while spinning freely
        int32_t target = -1;  // the symbol it rolls to; -1 for none
        std::unique_ptr<TimelineAnimator> timeline = std::make_unique<TimelineAnimator>();

        // Stops spinning and rolls once more onto symbol `index`, pops the symbol in the window, runs
        // `onRest` and lets the pop go.
        void RollTo(int32_t index, std::function<void()> onRest);
        void Update(float dt);
        void Layout();
        void Reset();
    };

    static constexpr const char* kMuteKey = "jackpot.mute";

    // Scene fields, set by the screen's builder.
    platform::Ref<platform::Transform> _canvas;
    platform::Ref<platform::Camera> _camera;
    platform::Ref<platform::Transform> _exitBtn;
    platform::Ref<platform::ui::Text> _availableText;
    platform::Ref<platform::ui::Text> _unavailableText;
    platform::Ref<platform::ui::Text> _loseText;
    platform::Ref<platform::ui::Text> _pointsText;
    platform::Ref<platform::ui::Image> _fade;
    std::vector<std::shared_ptr<platform::Texture2D>> _slotImages;
    std::vector<std::string> _slotNames;
    std::vector<platform::Ref<platform::ui::RectTransform>> _slotRects;
    platform::Ref<platform::ui::Image> _bkg;
    platform::Ref<platform::ui::Image> _glow0, _glow1, _glow2, _glow3;
    platform::Ref<platform::ui::Image> _chestClosed, _chestOpened;
    platform::Ref<platform::ParticleSystem> _coins, _stars;
    platform::Ref<platform::ui::Text> _winPoints;
    platform::Ref<platform::AudioSource> _bgmSource, _sfxSource;
    std::vector<std::shared_ptr<platform::AudioClip>> _sfx;
    platform::Ref<platform::ui::Image> _muteBtn, _unmuteBtn;

    // Where the machine draws its random numbers; none: the engine's global generator.
    std::shared_ptr<platform::Random> random;

    Jackpot() = default;
    ~Jackpot() override = default;

    // Minigame.
    std::string Name() const override { return "slot"; }
    void StartGame(SpinRequester requestSpin, std::function<void()> onSpinDone, std::function<void()> onExit) override;
    void Exit() override { OnExit(); }
    void SetAvailable(bool available) override;
    void SetPoints(int32_t points) override;

    // The controls' handlers.
    void OnInput() { UpdatePhase(); }
    void OnMute() { SetSound(false); }
    void OnUnmute() { SetSound(true); }
    void OnExit();

    // On each tap, and every frame while settling; nothing while the machine's timeline has time left.
    void UpdatePhase();

    JackpotPhase phase() const { return phase_; }
    bool available() const { return available_; }
    int32_t spinPoints() const { return spinPoints_; }
    const std::optional<std::string>& spinSymbol() const { return spinSymbol_; }
    const std::vector<Reel>& reels() const { return reels_; }
    const TimelineAnimator& timeline() const { return timeline_; }
    // The symbol index showing in a reel's window: the one nearest its centre.
    int32_t ShownSymbol(size_t reel) const;

protected:
    void Awake() override;
    void Update() override;

private:
    void OnSpinResult(uint64_t spin, int32_t points, const std::optional<std::string>& symbol);
    void RollSlot(size_t i);
    void WinFX();
    void LostFX();
    void SetWinGameObjecsVisible(bool on);
    void SetSound(bool on);
    void PlaySFX(const std::string& name);
    void Fade(float from, float to, std::function<void()> done);
    platform::Random& rng() const { return random ? *random : platform::Random::Global(); }

    JackpotPhase phase_ = JackpotPhase::Idle;
    SpinRequester requestSpin_;
    std::function<void()> onSpinDone_;
    std::function<void()> onExit_;
    bool available_ = false;
    std::vector<Reel> reels_;
    int32_t spinPoints_ = -1;
    std::optional<std::string> spinSymbol_;
    TimelineAnimator timeline_;
    uint64_t spin_ = 0;  // numbers the spin requests, so a late answer to an abandoned one is ignored

    platform::Vector3 availableScale_{1, 1, 1};
    platform::Color glowColors_[4];
    platform::Color muteColor_{1, 1, 1, 1};
};

}  // namespace player
