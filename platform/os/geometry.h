// Places and sizes on the screen, in pixels.
#pragma once

#include <algorithm>

namespace qel {

struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    Point Centre() const { return {x + width / 2, y + height / 2}; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    Rect Shrunk(int margin) const { return {x + margin, y + margin, width - 2 * margin, height - 2 * margin}; }

    // The part that lies inside `bounds`.
    Rect Within(const Rect& bounds) const {
        const int left = std::max(x, bounds.x);
        const int top = std::max(y, bounds.y);
        return {left, top, std::max(0, std::min(Right(), bounds.Right()) - left),
                std::max(0, std::min(Bottom(), bounds.Bottom()) - top)};
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace qel
