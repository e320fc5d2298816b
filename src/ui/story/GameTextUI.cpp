/*
 * Shows a speaker's name and a line of story text, and can ask the player for input. SetText
 * either puts the line up at once, makes it the input field's placeholder or starts a reveal,
 * which Update advances with frame time and CompleteText ends early. revealing_ holds a value only
 * while a line is being typed out. The layout and the input mode have to be set before SetText,
 * which reads both to decide how the line is broken and where it goes.
 */
#include "ui/story/GameTextUI.h"

#include <algorithm>

#include "content/ContentModule.h"
#include "engine/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/Layout.h"
#include "text/I18N.h"
#include "text/JapaneseLineBreaker.h"
#include "ui/NoBreakSpaces.h"
#include "util/Utf8.h"

namespace player {

using platform::ui::RectTransform;

// Shared by all instances and used as the plate's minimum width; 0 means not measured yet.
float GameTextUI::defaultPlateWidth = 0;

// The submit callback, a running reveal and the cached plate components are not copied, so a copy
// starts without them and looks up the components of its own plate.
GameTextUI::GameTextUI(const GameTextUI& o)
    : Behaviour(o), _speakerBox(o._speakerBox), _textBg(o._textBg), _textInputBg(o._textInputBg),
      _speakerBg(o._speakerBg), _speaker(o._speaker), _text(o._text), _textJp(o._textJp), _textInput(o._textInput),
      _textInputPlaceholder(o._textInputPlaceholder), _submitLabel(o._submitLabel), _jpCharsPerLine(o._jpCharsPerLine),
      _autoOnBtn(o._autoOnBtn), _autoOffBtn(o._autoOffBtn), _readyIcon(o._readyIcon),
      UseTypeAnimation(o.UseTypeAnimation) {}

// Each reference the copy constructor takes over is listed here, or the copy would go on using the
// source's object. A new reference field needs an entry in both places.
void GameTextUI::RemapReferences(const platform::CloneMap& map) {
    map(_speakerBox);
    map(_textBg);
    map(_textInputBg);
    map(_speakerBg);
    map(_speaker);
    map(_text);
    map(_textJp);
    map(_textInput);
    map(_textInputPlaceholder);
    map(_submitLabel);
    map(_autoOnBtn);
    map(_autoOffBtn);
    map(_readyIcon);
}

void GameTextUI::Start() { I18N::Register(_submitLabel.get()); }

// The _text label wins if both are active. _textJp is returned even when inactive, and the result
// may be null.
platform::ui::Text* GameTextUI::activeText() const {
    platform::ui::Text* text = _text.get();
    if (text && text->object()->activeSelf()) return text;
    return _textJp.get();
}

void GameTextUI::SetSpeaker(const std::string& speaker) {
    RectTransform* box = _speakerBox.get();
    if (speaker.empty()) {
        if (box) box->object()->SetActive(false);
        return;
    }
    if (platform::ui::Text* name = _speaker.get()) name->SetText(NoBreakSpaces(speaker));
    if (box) box->object()->SetActive(true);
    FitSpeakerBox();
}

// Chooses the plate's width from the name's natural width plus padding. With a box of 300, a
// default plate of 120 and margins of 20, a name of 310 gives 330 and is held to 300, a name of 60
// gives 80 and is raised to 120, and a name of 200 gives 220, which the fitter follows.
void GameTextUI::FitSpeakerBox() {
    platform::ui::Image* plate = _speakerBg.get();
    platform::ui::Text* name = _speaker.get();
    RectTransform* box = _speakerBox.get();
    if (!plate || !name || !box) return;
    if (!plateFitter_) plateFitter_ = plate->GetComponent<platform::ui::ContentSizeFitter>();
    if (!plateLayout_) plateLayout_ = plate->GetComponent<platform::ui::HorizontalLayoutGroup>();
    RectTransform* plateRect = plate->rectTransform();
    if (!(defaultPlateWidth > 0)) defaultPlateWidth = plateRect->rect().width;

    // Best fit may still be on from an earlier name; it is turned off and the largest size set, so
    // that the measured width is the unshrunk one.
    name->SetResizeTextForBestFit(false);
    name->SetFontSize(name->resizeTextMaxSize());
    float margins = plateLayout_ ? plateLayout_->padding().horizontal() : 0.0f;
    float w = name->preferredWidth() + margins;
    float limit = box->rect().width;
    float h = plateRect->rect().height;
    auto fixed = [&](float width) {
        // An enabled fitter would set the width again and undo the fixed one.
        if (plateFitter_) plateFitter_->SetEnabled(false);
        plateRect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width);
        plateRect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, h);
        name->SetResizeTextForBestFit(true);
    };
    if (w > limit)
        fixed(limit);  // the name shrinks to fit the box
    else if (w < defaultPlateWidth)
        fixed(defaultPlateWidth);
    else if (plateFitter_)
        plateFitter_->SetEnabled(true);  // the plate follows the name
}

void GameTextUI::SetText(const std::string& source) {
    // A reveal still running belongs to the previous line and would write over the new one.
    revealing_.reset();
    platform::ui::Text* target = activeText();
    if (source.empty()) {
        if (platform::ui::InputField* field = _textInput.get()) field->SetText("");
        if (target) target->SetText("");
        return;
    }
    std::string text = source;
    RichTextRuns runs(text);
    platform::ui::Text* columns = _textJp.get();
    if (columns && target == columns) {
        // Lines are broken on the plain text, so the runs must be built again from the broken
        // text.
        text = JapaneseLineBreaker::BreakLines(runs.PlainText(), _jpCharsPerLine);
        runs = RichTextRuns(text);
        // Measured once: the width of a full line of _jpCharsPerLine characters at size 16. The
        // label's own size is put back afterwards.
        if (referenceWidth_ < 0.001f) {
            std::string line;
            for (int i = 0; i < _jpCharsPerLine; ++i) utf8::Append(line, U'\u3042');
            int size = columns->fontSize();
            columns->SetText(line);
            columns->SetFontSize(16);
            referenceWidth_ = columns->preferredWidth();
            columns->SetFontSize(size);
        }
        platform::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(columns->rectTransform());
        // A font without the character measures nothing: the size stays as it was.
        if (referenceWidth_ >= 0.001f) {
            // Width grows in proportion to font size: a label 400 wide and a reference of 320 give
            // 400 * 16 / 320 = 20. The cast rounds down so the line does not outgrow the label.
            float fitted = columns->rectTransform()->rect().width * 16.0f / referenceWidth_;
            columns->SetFontSize(std::max(1, static_cast<int>(fitted)));
        }
    }
    // In input mode the line becomes the prompt, the field is emptied for a new answer and no
    // reveal starts.
    if (onSubmit_) {
        if (platform::ui::Text* placeholder = _textInputPlaceholder.get()) placeholder->SetText(text);
        if (platform::ui::InputField* field = _textInput.get()) field->SetText("");
        return;
    }
    if (!UseTypeAnimation || !(kRevealSpeed > 0)) {
        if (target) target->SetText(text);
        return;
    }
    if (target) target->SetText("");
    revealing_ = std::move(runs);
    revealClock_ = 0;
}

void GameTextUI::Update() {
    if (!revealing_) return;
    revealClock_ += platform::Time::deltaTime();
    float revealed = revealClock_ * kRevealSpeed;
    // Converting a float beyond the int range is undefined, so the count is capped first. A clock
    // of 0.5 at a speed of 30 gives 15 characters.
    int n = revealed >= static_cast<float>(INT32_MAX) ? INT32_MAX : static_cast<int>(revealed);
    if (platform::ui::Text* target = activeText()) target->SetText(revealing_->Reveal(n));
    if (n >= revealing_->visibleLength()) revealing_.reset();
}

// Returns true only if this call cut a reveal short, so a caller can tell that from a line already
// complete.
bool GameTextUI::CompleteText() {
    if (!revealing_) return false;
    if (platform::ui::Text* target = activeText()) target->SetText(revealing_->source());
    revealing_.reset();
    return true;
}

void GameTextUI::SetTextBoxVisible(bool visible) {
    // A half-typed line is finished before hiding, so the box holds the whole line when it is
    // shown again.
    if (object()->activeSelf() && !visible) CompleteText();
    object()->SetActive(visible);
}

void GameTextUI::SetBackgroundAlpha(float alpha) {
    backgroundAlpha_ = std::clamp(alpha, 0.0f, 1.0f);
    for (platform::ui::Image* image : {_textBg.get(), _textInputBg.get(), _speakerBg.get()})
        if (image) {
            platform::Color c = image->color();
            c.a = backgroundAlpha_;
            image->SetColor(c);
        }
    // The name and the line are drawn for their plate and box: as those fade, the texts' outlines (their
    // colours set with the screen) come up, so the texts read over the scene at every opacity.
    for (platform::ui::Text* text : {_speaker.get(), _text.get(), _textJp.get()})
        if (text) {
            platform::Color outline = text->outlineColor();
            outline.a = 1.0f - backgroundAlpha_;
            text->SetOutline(outline, text->outlineDistance());
        }
}

void GameTextUI::SetReadyIcon(bool shown) {
    if (RectTransform* icon = _readyIcon.get()) icon->object()->SetActive(shown);
}

void GameTextUI::SetAutoButtons(bool on) {
    if (RectTransform* b = _autoOnBtn.get()) b->object()->SetActive(on);
    if (RectTransform* b = _autoOffBtn.get()) b->object()->SetActive(!on);
}

void GameTextUI::SetJapaneseLayout(bool on) {
    if (platform::ui::Text* t = _textJp.get()) t->object()->SetActive(on);
    if (platform::ui::Text* t = _text.get()) t->object()->SetActive(!on);
}

bool GameTextUI::IsJapaneseLayout() const {
    platform::ui::Text* t = _textJp.get();
    return t && t->object()->activeSelf();
}

// An empty function ends input mode. The callback itself is the mode flag that SetText and
// OnSubmitBtn test.
void GameTextUI::SetInputMode(std::function<void(const std::string&)> onSubmit) {
    onSubmit_ = std::move(onSubmit);
    bool input = onSubmit_ != nullptr;
    if (platform::ui::Image* bg = _textInputBg.get()) bg->object()->SetActive(input);
    if (platform::ui::Image* bg = _textBg.get()) bg->object()->SetActive(!input);
}

void GameTextUI::OnAutoBtn() {
    RectTransform* off = _autoOffBtn.get();
    // The visible button carries the state: _autoOffBtn is active while auto mode is off, so a tap
    // then asks for on. Without that button the request is for off.
    Engine::SetAutoMode(off && off->object()->activeSelf(), true, true);
}

void GameTextUI::OnCloseBtn() {
    if (!Engine::IsPlaying()) return;
    auto modules = platform::World::ComponentsOfType<ContentModule>();
    if (!modules.empty()) modules.front()->Pause();
}

void GameTextUI::OnSubmitBtn() {
    if (!onSubmit_) return;
    platform::ui::InputField* field = _textInput.get();
    auto submit = onSubmit_;  // it stays set; the callback may replace it
    // A missing field submits an empty string.
    submit(field ? field->text() : std::string());
}

}  // namespace player
