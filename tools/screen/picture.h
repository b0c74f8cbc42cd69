// A screenshot, and the few questions that tell what is on it.
#pragma once

#include <vector>

#include "platform/os/files.h"
#include "platform/os/geometry.h"

namespace qel::screen {

using Rgb = uint32_t;  // 0xRRGGBB

// Encoded video and scaled images never hit a colour exactly.
inline constexpr int kColorTolerance = 40;

// No channel differs by more than `tolerance`.
bool IsNear(Rgb a, Rgb b, int tolerance = kColorTolerance);

struct Picture {
    Size size;
    std::vector<Rgb> pixels;  // row by row

    Rgb At(int x, int y) const { return pixels.at(size_t(y) * size.width + x); }
    // What lies outside the picture is left out.
    Picture Crop(const Rect& region) const;

    Rgb DominantColor() const;
    // Both are shares of the pixels, from 0 to 1.
    double ShareOf(Rgb color, int tolerance = kColorTolerance) const;
    double DifferenceFrom(const Picture& other) const;

    bool SavePng(const Path& file) const;
};

}  // namespace qel::screen
