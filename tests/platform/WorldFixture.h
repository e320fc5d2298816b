#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/FrameLoop.h"
#include "platform/services/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every platform test starts and ends with a new world, and reads the log through a capture.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
    }
    void TearDown() override {
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }
    static void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) platform::FrameLoop::Step(dt);
    }
    platform::LogCapture log;
    // Outlives the world of each test: the reset in TearDown still calls the recorders.
    std::vector<std::string> journal;
};

// Writes "<label>:<Callback>" for every callback into a shared journal.
class Recorder : public platform::Behaviour {
public:
    Recorder(std::vector<std::string>& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

    void Note(const char* what) { journal_.push_back(label_ + ":" + what); }

    std::vector<std::string>& journal_;
    std::string label_;
};

// A behaviour with nothing of its own, to run routines on.
class Host : public platform::Behaviour {};
