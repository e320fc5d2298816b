#include "app/AppScenes.h"

#include "app/SampleStoryStart.h"
#include "app/Scene2DSetup.h"
#include "engine/Engine.h"
#include "engine/ServicesStartup.h"
#include "transitions/Experimental.h"
#include "transitions/General.h"
#include "platform/core/Object.h"
#include "platform/core/Scenes.h"

namespace player::app {

namespace {

void BuildStartupScene() { platform::Object::Create("ServicesStartup")->AddComponent<ServicesStartup>(); }

// The playback scene: the engine and its flow modules. The 2D scene, audio and UI modules join it as
// those subsystems arrive.
void BuildMainScene() {
    auto* engine = platform::Object::Create("Engine");
    engine->AddComponent<Engine>();
    engine->AddComponent<General>();
    engine->AddComponent<Experimental>();

    // The 2D scene, and the sample story played on it until the app services play stories.
    BuildScene2D();
    platform::Object::Create("SampleStoryStart")->AddComponent<SampleStoryStart>();
}

}  // namespace

void RegisterScenes() {
    platform::Scenes::Register(0, "Startup", BuildStartupScene);
    platform::Scenes::Register(1, "Main", BuildMainScene);
}

}  // namespace player::app
