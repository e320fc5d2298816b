#include "app/AppScenes.h"

#include "engine/ServicesStartup.h"
#include "platform/Object.h"
#include "platform/Scenes.h"

namespace player::app {

namespace {

void BuildStartupScene() { platform::Object::Create("ServicesStartup")->AddComponent<ServicesStartup>(); }

// The playback scene: its engine, scene and UI objects arrive with those subsystems.
void BuildMainScene() { platform::Object::Create("Main"); }

}  // namespace

void RegisterScenes() {
    platform::Scenes::Register(0, "Startup", BuildStartupScene);
    platform::Scenes::Register(1, "Main", BuildMainScene);
}

}  // namespace player::app
