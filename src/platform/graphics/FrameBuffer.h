#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The frame being drawn: RGBA8, width × height, rows from the top of the screen down (so screen pixel
// (x, y) with y up from the bottom is row height - 1 - y).
struct FrameBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes

    void Resize(int w, int h) {
        if (w == width && h == height) return;
        width = w;
        height = h;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    }
    void Clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            pixels[i] = r;
            pixels[i + 1] = g;
            pixels[i + 2] = b;
            pixels[i + 3] = a;
        }
    }
    uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4; }
    const uint8_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    }
};

}  // namespace platform
