#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
        const uint8_t pixel[4] = {r, g, b, a};
        FillPixels(pixels.data(), pixels.size() / 4, pixel);
    }
    // `count` RGBA8 pixels of one colour: one pixel, then copies of what is done, doubling (a frame's worth
    // at the speed of a copy).
    static void FillPixels(uint8_t* out, std::size_t count, const uint8_t pixel[4]) {
        if (count == 0) return;
        const std::size_t size = count * 4;
        std::memcpy(out, pixel, 4);
        for (std::size_t done = 4; done < size;) {
            std::size_t n = std::min(done, size - done);
            std::memcpy(out + done, out, n);
            done += n;
        }
    }
    uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4; }
    const uint8_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    }
};

}  // namespace platform
