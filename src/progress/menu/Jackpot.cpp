/*
 * Stages spins whose outcome comes from the requester handed to StartGame. Awake builds the reels,
 * StartGame supplies the callbacks, and from then on taps drive a phase value through UpdatePhase:
 * the first sends the request, the answer sets the reels turning, the next three roll them to a
 * stop, and one more closes the result. The main timeline carries the fades and the win and loss
 * effects, and UpdatePhase and OnExit both do nothing while it has time left, so a running
 * animation also locks input. Each reel has its own timeline, which lets a tap stop one reel while
 * another is still rolling.
 */
#include "progress/menu/Jackpot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Time.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Input.h"
#include "platform/services/Preferences.h"

namespace player {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The fractional part, kept within 0 to 1 (a value just below a whole number may round up to it).
float Fraction(float x) {
    // Floor wraps negative values upward, so -0.25 gives 0.75. Infinity and NaN become 0, which
    // keeps a bad value from staying in a reel's position.
    float f = x - std::floor(x);
    return f >= 1.0f || !std::isfinite(f) ? 0.0f : f;
}

// Switches the whole object that owns the component, not just the component. Null is skipped, so a
// scene field may be left unset.
void Show(const platform::Component* component, bool on) {
    if (component) component->object()->SetActive(on);
}
void Show(platform::Transform* transform, bool on) {
    if (transform) transform->object()->SetActive(on);
}

void SetVerticalScale(platform::Component* component, float y) {
    if (!component) return;
    platform::Vector3 s = component->transform().localScale();
    component->transform().SetLocalScale({s.x, y, s.z});
}

// Red, green and blue darkened for the shaded look behind the win effect.
platform::Color ApplyShade(platform::Color c, bool on) {
    return on ? platform::Color{c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a} : c;
}

std::string PointsLabel(int32_t points) { return std::to_string(points) + " pts"; }

}  // namespace

// ---- Reel -------------------------------------------------------------------------------------------------

void Jackpot::Reel::RollTo(int32_t index, std::function<void()> onRest) {
    // Update adds spinSpeed * dt after the timeline has set the position, so any speed left here
    // would push the reel off its symbol.
    spinSpeed = 0;
    target = index;
    float n = static_cast<float>(std::max<size_t>(symbols.size(), 1));
    // Index 2 of 5 gives p = 0.4. The position then runs from 0 to 1.4, whose fractional part is
    // 0.4, where symbol 2 is centred.
    float p = static_cast<float>(index) / n;
    // The steps below capture this Reel's address, so reels_ must not be resized or reordered
    // while a roll is running.
    timeline->Reset();
    // One more turn, landing on p with the elastic overshoot.
    timeline->AddLerp(std::nullopt, 0.0f, 1.0f, Easing::ElasticOut, [this, p](float k) { position = Fraction((p + 1) * k); });
    // The pop grows from 1.0 to 1.2 s, once the roll is over, and shrinks back from 1.2 to 1.6 s.
    // The Settling phase waits for all of it on the last reel.
    timeline->AddLerp(std::nullopt, 1.0f, 0.2f, Easing::QuadIn, [this](float k) { centerScale = 1 + 0.1f * k; });
    timeline->AddEvent(std::nullopt, 1.2f, [onRest = std::move(onRest)](float) {
        if (onRest) onRest();
    });
    timeline->AddLerp(std::nullopt, 1.2f, 0.4f, Easing::QuadOut, [this](float k) { centerScale = 1 + 0.1f * (1 - k); });
}

// Layout comes last so that the frame shows the position and scale just computed.
void Jackpot::Reel::Update(float dt) {
    timeline->Tick(dt);
    position = Fraction(position + spinSpeed * dt);
    Layout();
}

void Jackpot::Reel::Layout() {
    platform::ui::RectTransform* r = rect.get();
    if (!r || symbols.empty()) return;
    float width = r->rect().width;
    float n = static_cast<float>(symbols.size());
    // Symbols sit 0.8 of the reel's width apart and are drawn 0.7 wide, which leaves a small gap.
    // A reel 100 wide with 5 symbols has a strip 400 long, with a symbol every 80.
    float length = width * n * 0.8f;
    for (size_t i = 0; i < symbols.size(); ++i) {
        platform::ui::Image* image = symbols[i].get();
        if (!image) continue;
        // The added half puts the symbol at the current position in the middle and makes the wrap
        // happen at the strip's far ends. With 5 symbols and position 0.4, symbol 2 gives u = 0.5
        // and y = 0, while symbol 3 gives 0.7, one spacing above.
        float u = Fraction(static_cast<float>(i) / n - position + 0.5f);
        float y = length * (u - 0.5f);
        float imageWidth = image->rectTransform()->rect().width;
        float scale = imageWidth > 0 ? width * 0.7f / imageWidth : 1.0f;
        // The limit is 0.24 of the reel's width on either side of the middle. Symbols are 0.8
        // apart, so no more than one can take the pop.
        if (std::fabs(y) < length * 0.3f / n) scale *= centerScale;
        // A UI element's place follows from its rectangle: centred in the reel, y above the middle.
        image->rectTransform()->SetAnchoredPosition({0, y});
        image->transform().SetLocalScale({scale, scale, 1});
    }
}

void Jackpot::Reel::Reset() {
    timeline->Reset();
    position = 0;
    spinSpeed = 0;
    target = -1;
    centerScale = 1;
    // Redrawn at once, so the reel shows its starting place without waiting for the next Update.
    Layout();
}

int32_t Jackpot::ShownSymbol(size_t reel) const {
    if (reel >= reels_.size() || reels_[reel].symbols.empty()) return -1;
    const Reel& r = reels_[reel];
    float n = static_cast<float>(r.symbols.size());
    int32_t best = 0;
    // Distances here never exceed 0.5, so the first symbol is sure to replace this starting value.
    float bestDistance = 2;
    for (size_t i = 0; i < r.symbols.size(); ++i) {
        // Uses the same wrapped offset as Layout, so the answer agrees with what is drawn. With 5
        // symbols and position 0.45, symbol 2 is 0.05 away and symbol 3 is 0.15, so 2 wins; on a
        // tie the lower index stays.
        float d = std::fabs(Fraction(static_cast<float>(i) / n - r.position + 0.5f) - 0.5f);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

// ---- Life -------------------------------------------------------------------------------------------------

void Jackpot::Awake() {
    MinigameRegistration::Register(*this, 0);
    object()->SetActive(false);
    Show(_canvas.get(), true);
    reels_.clear();
    for (const auto& slotRect : _slotRects) {
        Reel reel;
        reel.rect = slotRect;
        if (platform::ui::RectTransform* r = slotRect.get()) {
            // Null textures are skipped, so a symbol's index counts only the pictures present.
            // _slotNames has to follow that same order, because RollSlot uses a name's place in it
            // as the symbol index.
            for (const auto& texture : _slotImages) {
                if (!texture) continue;
                // A sprite of the whole texture, centred, at 100 pixels per unit; taps go to the machine.
                auto* symbol = platform::ui::EnsureRectTransform(platform::Object::Create(texture->name(), &r->transform()));
                auto w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
                symbol->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                symbol->SetSizeDelta({w, h});
                auto* image = symbol->object()->AddComponent<platform::ui::Image>();
                image->SetSprite(platform::Sprite::Create(texture, {0, 0, w, h}, {0.5f, 0.5f}, 100.0f));
                image->SetRaycastTarget(false);
                reel.symbols.emplace_back(image);
            }
        }
        reel.Layout();
        // A slot without a rectangle still adds an empty reel, which keeps reel numbers in step
        // with _slotRects.
        reels_.push_back(std::move(reel));
    }
    // The original scale and colours are stored once here. Later effects compute from these
    // copies, so repeated pulses, glows and shading don't build on one another.
    if (_availableText) availableScale_ = _availableText->transform().localScale();
    platform::ui::Image* glows[4] = {_glow0.get(), _glow1.get(), _glow2.get(), _glow3.get()};
    for (int i = 0; i < 4; ++i) glowColors_[i] = glows[i] ? glows[i]->color() : platform::Color::White();
    if (_muteBtn) muteColor_ = _muteBtn->color();
}

void Jackpot::Update() {
    float dt = platform::Time::deltaTime();
    if (platform::ui::Text* t = _availableText.get()) {
        // Swings between 0.8 and 1.0 of the stored scale, about once every 4.2 seconds.
        float pulse = 0.9f + 0.1f * std::sin(1.5f * static_cast<float>(platform::Time::time()));
        t->transform().SetLocalScale(availableScale_ * pulse);
    }
    timeline_.Tick(dt);
    // Settling is the one phase polled here; the others wait for a tap or for the spin's answer.
    // The reels tick further down, so the last one coming to rest is noticed on the following
    // frame.
    if (phase_ == JackpotPhase::Settling) UpdatePhase();

    auto turn = [dt](platform::ui::Image* glow, float degreesPerSecond) {
        if (!glow || !glow->object()->activeSelf()) return;
        platform::Vector3 e = glow->transform().localEulerAngles();
        glow->transform().SetLocalEulerAngles({e.x, e.y, e.z + degreesPerSecond * dt});
    };
    turn(_glow0.get(), 13.3f);
    turn(_glow1.get(), -17.1f);
    // Glows 2 and 3 copy the angles of 0 and 1, so each pair stays aligned while the two pairs
    // turn in opposite directions.
    if (_glow0 && _glow2) _glow2->transform().SetLocalEulerAngles(_glow0->transform().localEulerAngles());
    if (_glow1 && _glow3) _glow3->transform().SetLocalEulerAngles(_glow1->transform().localEulerAngles());

    for (Reel& reel : reels_) reel.Update(dt);

    if (platform::Input::KeyPressed(platform::Key::Escape)) OnExit();
}

// ---- Minigame ---------------------------------------------------------------------------------------------

void Jackpot::StartGame(SpinRequester requestSpin, std::function<void()> onSpinDone, std::function<void()> onExit) {
    requestSpin_ = std::move(requestSpin);
    onSpinDone_ = std::move(onSpinDone);
    onExit_ = std::move(onExit);
    Show(_camera.get(), true);
    object()->SetActive(true);
    if (platform::AudioSource* bgm = _bgmSource.get(); bgm && bgm->isActiveAndEnabled()) bgm->Play();

    // A spin whose answer never came (a failed request) is given up, so the machine can spin again.
    if (phase_ == JackpotPhase::WaitingForResult) {
        phase_ = JackpotPhase::Idle;
        // Makes the abandoned request's number stale. If request 4 is still out, spin_ becomes 5
        // and a late answer carrying 4 is dropped by OnSpinResult.
        ++spin_;
        Show(_exitBtn.get(), true);
        Show(_availableText.get(), available_);
    }

    Show(_loseText.get(), false);
    SetWinGameObjecsVisible(false);
    Show(_fade.get(), true);
    // Fade's times count from the timeline's start, so it is cleared first. Taps do nothing until
    // the half-second fade has finished.
    timeline_.Reset();
    Fade(1, 0, [this] { Show(_fade.get(), false); });
    for (Reel& reel : reels_) reel.Reset();
    // With no stored preference the value is 0, so sound starts on.
    SetSound(platform::Preferences::GetInt(kMuteKey, 0) != 1);
}

void Jackpot::SetAvailable(bool available) {
    // UpdatePhase refuses to start a spin while this is false, and reads it again after a spin to
    // decide whether the text comes back.
    available_ = available;
    Show(_availableText.get(), available);
    Show(_unavailableText.get(), !available);
}

void Jackpot::SetPoints(int32_t points) {
    if (_pointsText) _pointsText->SetText(std::to_string(points));
}

void Jackpot::OnExit() {
    // A second press during the fade-out, or one during an effect, is ignored.
    if (timeline_.GetRemainingTime() > 0) return;
    Show(_fade.get(), true);
    timeline_.Reset();
    Fade(0, 1, [this] {
        object()->SetActive(false);
        Show(_camera.get(), false);
        // Calls a copy, so the callback can lead to a new StartGame, which replaces onExit_,
        // without destroying the function being run.
        if (auto done = onExit_) done();
    });
}

// `done` is called without a check, so callers must pass a real function. Only alpha changes; from
// 1 to 0, it is 0.5 when k is 0.5.
void Jackpot::Fade(float from, float to, std::function<void()> done) {
    timeline_.AddLerp(std::nullopt, 0.0f, 0.5f, [this, from, to](float k) {
        if (platform::ui::Image* fade = _fade.get()) {
            platform::Color c = fade->color();
            c.a = from + (to - from) * k;
            fade->SetColor(c);
        }
    });
    timeline_.AddEvent(std::nullopt, 0.5f, [done = std::move(done)](float) { done(); });
}

// ---- Spins ------------------------------------------------------------------------------------------------

void Jackpot::UpdatePhase() {
    if (timeline_.GetRemainingTime() > 0) return;
    switch (phase_) {
        case JackpotPhase::Idle: {
            if (!available_ || !requestSpin_ || !onSpinDone_) return;
            PlaySFX("click003");
            // The phase, the cleared result and the new spin number must all be in place before
            // the request goes out. The requester may answer at once, and OnSpinResult accepts an
            // answer only in this phase and with this number.
            phase_ = JackpotPhase::WaitingForResult;
            spinPoints_ = -1;
            spinSymbol_.reset();
            Show(_exitBtn.get(), false);
            Show(_availableText.get(), false);
            uint64_t spin = ++spin_;
            platform::Ref<Jackpot> self(this);
            auto request = requestSpin_;
            request([self, spin](int32_t points, const std::optional<std::string>& symbol) {
                if (Jackpot* jackpot = self.get()) jackpot->OnSpinResult(spin, points, symbol);
            });
            return;
        }
        case JackpotPhase::WaitingForResult:
            return;
        case JackpotPhase::StopReel1:
        case JackpotPhase::StopReel2:
        case JackpotPhase::StopReel3: {
            // StopReel2 minus StopReel1 is 1, so the second reel rolls. This and the step to the
            // next phase rely on the three stop phases being consecutive in the enum, with
            // Settling right after them.
            auto reel = static_cast<size_t>(static_cast<int32_t>(phase_) - static_cast<int32_t>(JackpotPhase::StopReel1));
            RollSlot(reel);
            phase_ = static_cast<JackpotPhase>(static_cast<int32_t>(phase_) + 1);
            return;
        }
        case JackpotPhase::Settling:
            // The last reel is the one rolled by the final tap, so its timeline decides when the
            // result may show. With no reels the result follows straight away.
            if (!reels_.empty() && reels_.back().timeline->GetRemainingTime() > 0) return;
            phase_ = JackpotPhase::ShowingResult;
            if (spinPoints_ < 1)
                LostFX();
            else
                WinFX();
            return;
        case JackpotPhase::ShowingResult: {
            // Back to Idle before onSpinDone_ runs, so the callback finds the machine ready for
            // another spin.
            phase_ = JackpotPhase::Idle;
            Show(_exitBtn.get(), true);
            if (available_) Show(_availableText.get(), true);
            Show(_loseText.get(), false);
            SetWinGameObjecsVisible(false);
            if (auto done = onSpinDone_) done();
            return;
        }
    }
}

void Jackpot::OnSpinResult(uint64_t spin, int32_t points, const std::optional<std::string>& symbol) {
    // Only the answer to the spin being waited for, once.
    if (spin != spin_ || phase_ != JackpotPhase::WaitingForResult) return;
    phase_ = JackpotPhase::StopReel1;
    spinPoints_ = points;
    spinSymbol_ = symbol;
    for (Reel& reel : reels_) {
        // Clearing the targets lets RollSlot tell this spin's choices from those of the spin
        // before.
        reel.target = -1;
        // Each reel draws its own speed, so the strips drift apart instead of turning in lockstep.
        reel.spinSpeed = rng().RangeFloat(0.9f, 1.1f);
    }
}

void Jackpot::RollSlot(size_t i) {
    if (i >= reels_.size()) return;
    PlaySFX("click001");
    Reel& reel = reels_[i];
    auto n = static_cast<int32_t>(reel.symbols.size());
    if (n == 0) return;
    int32_t prev = i >= 1 ? reels_[i - 1].target : -1;
    // On a loss every reel draws its own symbol, different from its left neighbour's: 2, 4, 2 can
    // come up, but 2, 2, 4 cannot. On a win only a reel with no earlier target draws.
    if (i == 0 || prev == -1 || spinPoints_ <= 0) {
        int32_t s = rng().RangeInt(0, n);
        // With a single symbol there is nothing else to draw.
        while (s == prev && n > 1) s = rng().RangeInt(0, n);
        if (spinPoints_ < 1) {
            reel.RollTo(s, {});
            return;
        }
        // On a win the draw is just a fallback, used when the answer names no symbol that can be
        // shown.
        prev = s;
    }
    int32_t s = prev;
    if (spinSymbol_ && !spinSymbol_->empty() && !_slotNames.empty()) {
        auto found = std::find(_slotNames.begin(), _slotNames.end(), *spinSymbol_);
        // A name in third place puts index 2 on every reel. If the name is unknown, or its place
        // has no picture, s stays at prev, so later reels copy the first and the line still
        // matches.
        if (found != _slotNames.end() && found - _slotNames.begin() < n) s = static_cast<int32_t>(found - _slotNames.begin());
    }
    platform::Ref<Jackpot> self(this);
    reel.RollTo(s, [self] {
        if (Jackpot* jackpot = self.get()) jackpot->PlaySFX("click002");
    });
}

// ---- Effects ----------------------------------------------------------------------------------------------

void Jackpot::WinFX() {
    // The times below count from this reset, and the last step is at 15.3 s. Until then a tap
    // can't close the result.
    timeline_.Reset();
    auto at = [this](float time, std::function<void()> action) {
        timeline_.AddEvent(std::nullopt, time, [action = std::move(action)](float) { action(); });
    };
    auto over = [this](float start, float duration, Easing easing, std::function<void(float)> apply) {
        timeline_.AddLerp(std::nullopt, start, duration, easing, std::move(apply));
    };
    at(0, [this] {
        PlaySFX("charge001");
        SetWinGameObjecsVisible(true);
    });
    over(0, 3, Easing::BackOut, [this](float k) {
        platform::ui::Image* glows[4] = {_glow0.get(), _glow1.get(), _glow2.get(), _glow3.get()};
        // BackOut runs a little past 1 before settling, so the glows briefly exceed their stored
        // colours.
        for (int i = 0; i < 4; ++i)
            if (glows[i]) glows[i]->SetColor(glowColors_[i] * k);
    });
    at(3, [this] {
        PlaySFX("win001");
        Show(_chestClosed.get(), true);
    });
    over(3, 2, Easing::ElasticOut, [this](float k) { SetVerticalScale(_chestClosed.get(), k); });
    at(5, [this] {
        Show(_coins.get(), true);
        if (_coins) _coins->Play();
    });
    at(6, [this] { PlaySFX("coins001"); });
    // The sine gives 16 bumps in 4 seconds, each up to 1.1 of full height. It ends at 1, which is
    // where the squash at 10 s begins.
    over(6, 4, Easing::Linear,
         [this](float k) { SetVerticalScale(_chestClosed.get(), 1 + 0.1f * std::fabs(std::sin(16 * kPi * k))); });
    // The closed chest is squashed to half height and the opened one starts at half height, so the
    // swap at 11 s shows no jump in size.
    over(10, 1, Easing::BackIn, [this](float k) { SetVerticalScale(_chestClosed.get(), 1 - 0.5f * k); });
    at(11, [this] {
        PlaySFX("chest001");
        Show(_chestClosed.get(), false);
        Show(_chestOpened.get(), true);
        // Set before the text is shown, so the total from an earlier win doesn't flash up.
        if (_winPoints) _winPoints->SetText(PointsLabel(0));
        Show(_winPoints.get(), true);
    });
    over(11, 1, Easing::BackOut, [this](float k) { SetVerticalScale(_chestOpened.get(), 0.5f + 0.5f * k); });
    at(12, [this] { PlaySFX("coins001"); });
    over(12, 1.3f, Easing::Linear, [this](float k) {
        float counted = static_cast<float>(spinPoints_) * k;
        // Halves to even, as the count's rounding is meant to be.
        if (_winPoints) _winPoints->SetText(PointsLabel(static_cast<int32_t>(std::nearbyint(counted))));
        // The sine is zero at whole counts, so the label bounces once per point. With 5 points and
        // k = 0.5 the count is 2.5: the text reads 2 and the scale peaks at 1.1.
        SetVerticalScale(_winPoints.get(), 1 + 0.1f * std::fabs(std::sin(kPi * counted)));
    });
    over(13.3f, 1, Easing::ExpoIn, [this](float k) { SetVerticalScale(_winPoints.get(), 1 + 0.5f * k); });
    at(14.3f, [this] { PlaySFX("click002"); });
    over(14.3f, 1, Easing::ExpoOut, [this](float k) { SetVerticalScale(_winPoints.get(), 1.5f - 0.5f * k); });
    at(15.3f, [this] {
        PlaySFX("win003");
        Show(_stars.get(), true);
    });
}

void Jackpot::LostFX() {
    timeline_.Reset();
    timeline_.AddEvent(std::nullopt, 0, [this](float) { Show(_loseText.get(), true); });
    // The text starts at 90 degrees, edge-on and so invisible, and turns to face the viewer over 3
    // seconds.
    timeline_.AddLerp(std::nullopt, 0, 3, Easing::BackOut, [this](float k) {
        if (_loseText) _loseText->transform().SetLocalEulerAngles({0, (1 - k) * 90, 0});
    });
}

void Jackpot::SetWinGameObjecsVisible(bool on) {
    if (_bkg) _bkg->SetColor(on ? platform::Color{0.7f, 0.7f, 0.7f, 1} : platform::Color::White());
    if (_muteBtn) _muteBtn->SetColor(ApplyShade(muteColor_, on));
    if (_unmuteBtn) _unmuteBtn->SetColor(ApplyShade(muteColor_, on));
    for (auto* glow : {_glow0.get(), _glow1.get(), _glow2.get(), _glow3.get()}) Show(glow, on);
    // Hidden whether `on` is true or false, because WinFX brings each of these in at its own time.
    Show(_chestClosed.get(), false);
    Show(_chestOpened.get(), false);
    Show(_winPoints.get(), false);
    Show(_stars.get(), false);
    Show(_coins.get(), on);
    // The coins' object is active from the start of the effect but stays stopped until WinFX plays
    // it at 5 s.
    if (on && _coins) _coins->Stop();
}

void Jackpot::SetSound(bool on) {
    Show(_muteBtn.get(), on);
    Show(_unmuteBtn.get(), !on);
    // The sources are switched before the music check below, which needs the new state. A disabled
    // effects source also makes PlaySFX return early.
    if (_bgmSource) _bgmSource->SetEnabled(on);
    if (_sfxSource) _sfxSource->SetEnabled(on);
    if (on && _bgmSource && _bgmSource->isActiveAndEnabled()) _bgmSource->Play();
    platform::Preferences::SetInt(kMuteKey, on ? 0 : 1);
    platform::Preferences::Save();
}

void Jackpot::PlaySFX(const std::string& name) {
    platform::AudioSource* source = _sfxSource.get();
    if (!source || !source->isActiveAndEnabled()) return;
    // Null clips are passed over, and a name that matches none plays nothing.
    auto clip = std::find_if(_sfx.begin(), _sfx.end(), [&](const auto& c) { return c && c->name() == name; });
    if (clip != _sfx.end()) source->PlayOneShot(*clip);
}

}  // namespace player
