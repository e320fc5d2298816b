#pragma once

#include "platform/core/AsyncOperation.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

// A scene builder makes the objects of one scene (with Object::Create); they belong to that scene.
using SceneBuilder = std::function<void()>;

// The scenes of the build, by build index. Scenes are only ever added (loaded additively), never unloaded.
class Scenes {
public:
    // Registers (or replaces) the builder of a build index (0 or more). The build holds the indexes 0 up
    // to the highest one registered.
    static void Register(int buildIndex, std::string name, SceneBuilder builder);
    static int sceneCountInBuild();
    static std::string name(int buildIndex);     // empty for an index without a scene
    static int buildIndexOf(std::string_view name);  // -1 when no scene has that name

    // Builds the scene at the start of the next frame, next to those already loaded; the operation is done
    // then, so never before one frame has begun. An index that is not in the build logs an error and
    // gives an operation that is done and failed at once. Asking again while a load of the same index is
    // pending gives that load's operation; asking for a loaded scene builds it once more.
    static AsyncOperation LoadSceneAsync(int buildIndex);
    static bool IsLoaded(int buildIndex);
    static int loadedSceneCount();

    // New objects go to the active scene. Only a loaded scene can become active (false otherwise).
    static int activeScene();  // -1 before any scene is loaded
    static bool SetActiveScene(int buildIndex);

    static std::vector<Object*> RootObjects(int buildIndex);

private:
    friend class FrameLoop;
    friend class World;
    static void LoadFirstScene();  // scene 0 built at once, made active (FrameLoop::Boot)
    static void RunPendingLoads();
    static void Reset();
};

}  // namespace platform
