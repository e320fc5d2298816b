#pragma once

#include "platform/graphics/FrameBuffer.h"

#include <cstdint>
#include <functional>

namespace platform {

enum class BootStage { BeforeFirstScene, AfterFirstScene };

// One frame, in this order:
//   1. time moves on by dt; the input snapshot is taken; services are polled (web transfers finish here,
//      and the file writer reports the writes it has made)
//   2. scene loads asked for earlier are built (their operations complete)
//   3. pending Start calls
//   4. Update
//   5. routines waiting for the next frame, for seconds, for a predicate or an operation
//   6. LateUpdate
//   7. render hooks draw into the frame buffer
//   8. routines waiting for the end of the frame, then the platform services' frame step (audio)
//   9. destroyed objects and components are freed (OnDestroy)
// Drivers call Step: the headless driver with a fixed dt, the real-clock and window drivers on the clock.
class FrameLoop {
public:
    static void Step(float dt);  // dt in real seconds; scaled by Time::timeScale for deltaTime
    static bool inFrame();

    // Start of the run, once: BeforeFirstScene hooks, scene 0 built (when one is registered), then the
    // AfterFirstScene hooks. Drivers call it before their first frame; a second call does nothing.
    static void Boot();
    static bool booted();
    static void AddBootHook(BootStage stage, std::function<void()> hook);

    // Poll hooks run every frame in step 1, in the order added: services that finish work between frames
    // (web transfers, SDK stand-ins). They belong to the process, not to the world, so World::Reset keeps
    // them.
    static int AddPollHook(std::function<void()> hook);  // an id for RemovePollHook
    static void RemovePollHook(int id);

    // Render hooks run every frame in step 7, lowest order first (equal orders in the order added), with
    // the frame buffer sized to the screen's render size (Screen::renderWidth) and cleared to the clear colour.
    using RenderHook = std::function<void(FrameBuffer&)>;
    static int AddRenderHook(RenderHook hook, int order = 0);  // an id for RemoveRenderHook
    static void RemoveRenderHook(int id);
    static void SetClearColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    // The frame buffer is prepared only while some render hook exists or a driver wants the frames.
    static void SetFrameBufferWanted(bool wanted);
    static const FrameBuffer& frameBuffer();

    // Application pause (the app sent to the background) and resume: OnApplicationPause(paused) to every
    // enabled and active behaviour, once per change; a pause then waits for the file writer (FileWriter::Flush).
    // The real-clock drivers run no frames while paused.
    static void SetPaused(bool paused);
    static bool paused();

    // A platform service that the loop itself steps (the audio output): `endOfFrame` in step 8, after the
    // end-of-frame routines; `pause` with every application pause and resume. Services outlive
    // World::Reset, as the platform outlives the worlds of tests.
    struct Service {
        std::function<void()> endOfFrame;
        std::function<void(bool paused)> pause;
    };
    static int AddService(Service service);  // an id for RemoveService
    static void RemoveService(int id);

    // Asks the drivers to stop after the current frame.
    static void RequestQuit();
    static bool quitRequested();

private:
    friend class World;
    static void Reset();
};

}  // namespace platform
