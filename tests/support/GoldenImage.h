#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/graphics/RenderTexture.h"

namespace testsupport {

// How far a picture may stray from its golden image: a pixel differs when a channel is off by more than
// `channel` levels, and the picture matches when at most `fraction` of its pixels differ.
struct GoldenTolerance {
    int channel = 6;
    double fraction = 0.002;
};

// Compares a picture with tests/golden/<name>.png. On a mismatch (or a missing golden image) the picture
// and a difference image (red where pixels differ) are written under the build folder's golden-diff/, and
// the message says where. With PLAYER_GOLDEN_CANDIDATES set to a folder, the picture is also written
// there as <name>.png, to be looked at and copied into tests/golden/ by hand; no test writes golden images.
// The frame the loop drew last (FrameLoop::SetFrameBufferWanted on), as the player writes it and reads it
// back: the picture a headless run saves, for MatchesGolden.
std::shared_ptr<platform::RenderTexture> FramePicture();

::testing::AssertionResult MatchesGolden(const platform::RenderTexture& picture, const std::string& name,
                                         GoldenTolerance tolerance = {});

}  // namespace testsupport
