#include "app/screens/AppScenes.h"
#include "app/screens/JackpotScreen.h"
#include "app/screens/LoadingViews.h"
#include "app/screens/MenuOverlay.h"
#include "app/screens/PictureCaches.h"

#include "app/screens/Scene2DSetup.h"
#include "app/screens/StoryScreen.h"
#include "app/screens/TransitionsSetup.h"
#include "app/screens/UiKit.h"
#include "audio/Audio.h"
#include "content/ContentModule.h"
#include "engine/Engine.h"
#include "engine/ServicesStartup.h"
#include "flow/Experimental.h"
#include "flow/General.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Scenes.h"
#include "platform/spine/SpineShader.h"
#include "progress/menu/MinigameRegistry.h"
#include "scene/nodes/AnimationNode.h"
#include "scene/nodes/SpineNode.h"
#include "scene/nodes/SpineSkinNode.h"
#include "ui/RoundedCorners.h"
#include "ui/story/GameUIView.h"

namespace player::app {

namespace {

// The sound of playback: four sources (music, ambience, effects, voices) on one object, and the module that
// plays them through the main mixer.
void BuildAudio() {
    auto* audio = platform::Object::Create("Audio");
    auto* bgm = audio->AddComponent<platform::AudioSource>();
    auto* ambient = audio->AddComponent<platform::AudioSource>();
    auto* sfx = audio->AddComponent<platform::AudioSource>();
    auto* voice = audio->AddComponent<platform::AudioSource>();
    audio->AddComponent<Audio>(bgm, ambient, sfx, voice, &platform::AudioMixer::main(),
                               platform::AudioMixer::kMasterVolume);
}

// Spine characters in the 2D scene: their node kinds, and the shader of their page materials.
void BuildSpineNodeKinds() {
    auto* kinds = platform::Object::Create("SpineNodeKinds");
    kinds->AddComponent<SpineNode>()->_shader = platform::spine::RegisterSpineShader();
    kinds->AddComponent<SpineSkinNode>();
    kinds->AddComponent<AnimationNode>();
}

// While the slot machine shows, the menu overlay's corner buttons step aside: the overlay draws over every
// camera, and its menu button would sit on the machine's exit button. Its dialogs stay, so the
// doubled-points offer of a round still shows over the machine. The back key is the machine's own then (it
// leaves once no animation runs): the menu's back handler would end the registry's run at once while an
// effect plays on, and a second press would ask to leave the app over the machine.
class MenuButtonsAside : public platform::Behaviour {
protected:
    void OnEnable() override {
        MenuUI* menu = MenuUI::instance();
        menu_ = menu;
        buttons_ = menu ? menu->_buttons.get() : nullptr;
        video_ = menu ? menu->_videoBtn.get() : nullptr;
        buttonsShown_ = buttons_ && buttons_->activeSelf();
        videoShown_ = video_ && video_->object()->activeSelf();
        if (buttons_) buttons_->SetActive(false);
        if (video_) video_->SetVisible(false);
        if (menu) {
            back_ = std::move(menu->backOverride);
            menu->backOverride = [] { return true; };
        }
    }
    void OnDisable() override {
        if (buttons_ && buttonsShown_) buttons_->SetActive(true);
        if (video_ && videoShown_) video_->SetVisible(true);
        if (MenuUI* menu = menu_.get()) menu->backOverride = std::move(back_);
        back_ = nullptr;
    }

private:
    platform::Ref<MenuUI> menu_;
    platform::Ref<platform::Object> buttons_;
    platform::Ref<VideoAdsBtnUI> video_;
    bool buttonsShown_ = false, videoShown_ = false;
    std::function<bool()> back_;
};

// The app's minigames: the slot machine, started from the main menu's minigame button. It registers as it
// wakes, before the app services exist, so the registry takes registrations from here on.
void BuildMinigames() {
    MinigameRegistry::Install();
    BuildJackpotScreen()->object()->AddComponent<MenuButtonsAside>();
}

Scenes sceneMode = Scenes::App;

// The start-up scene; for the app also its loading views, up from the first frame while the player scene
// loads and the app signs in.
void BuildStartupScene() {
    platform::Object::Create("ServicesStartup")->AddComponent<ServicesStartup>();
    if (sceneMode == Scenes::App) BuildLoadingViews();
}

// The playback scene: the engine and its flow modules. The 2D scene, audio and UI modules join it as
// those subsystems arrive.
void BuildMainScene() {
    auto* engine = platform::Object::Create("Engine");
    engine->AddComponent<Engine>();
    engine->AddComponent<General>();
    engine->AddComponent<Experimental>();
    BuildAudio();

    // The UI's event system, which also tells the engine which presses land on controls.
    BuildEventSystem();

    // The 2D scene, on which the stories play, with its transitions, timed choices and node kinds.
    BuildScene2D();
    BuildSceneTransitions();
    BuildTimedChoices();
    RoundedCorners::RegisterShader();  // rounded UI images find it by name
    BuildSpineNodeKinds();

    // The dialogue module and the story screen it shows its lines, choices and dialogs on.
    platform::Object::Create("Content")->AddComponent<ContentModule>();
    GameUIView* view = BuildGameUI();
    // The experimental commands move the story screen's text box.
    if (auto* experimental = engine->GetComponent<Experimental>(); experimental && view && view->_textBox)
        experimental->textBoxRect = &view->_textBox->transform();

    // The app's menu, over the story screen.
    if (sceneMode == Scenes::App) BuildMenuOverlay();

    // The minigames, each over the story and the menu while it runs, hidden until then.
    if (sceneMode == Scenes::App) BuildMinigames();
}

}  // namespace

void RegisterScenes(Scenes mode) {
    sceneMode = mode;
    // The loading dialog's announcement pictures come by address through a disk cache.
    PictureCaches::Install();
    platform::Scenes::Register(0, "Startup", BuildStartupScene);
    platform::Scenes::Register(1, "Main", BuildMainScene);
}

}  // namespace player::app
