// Painting: a canvas, and the fonts and images that go on it. All are cheap to copy. Main-loop thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/os/geometry.h"

struct _cairo;
struct _GdkPixbuf;
struct _PangoFontDescription;

namespace qel::ui {

// `Color{0xRRGGBB}`
enum class Color : uint32_t { Black = 0x000000 };

class Font {
public:
    // The one that the desktop writes its labels in.
    static Font Desktop();

    // The height of its characters in pixels, without the space between lines.
    int Height() const;

private:
    friend class Canvas;
    Font() = default;

    std::shared_ptr<_PangoFontDescription> m_description;
};

class Image {
public:
    // From the contents of an image file, such as SVG, PNG or JPEG.
    static std::optional<Image> Decode(std::string_view contents);

    Size GetSize() const;

private:
    friend class Canvas;
    Image() = default;

    std::shared_ptr<_GdkPixbuf> m_pixels;
};

// Either way the block of text is centred vertically and cut at the rectangle's edges.
enum class TextLayout {
    SingleLine,      // from the left
    WrappedCentred,  // broken at line ends and between words, each line centred
};

class Canvas {
public:
    explicit Canvas(_cairo* context);

    // The same canvas, on which nothing is drawn outside `rect`.
    Canvas Clipped(const Rect& rect) const;

    void Fill(const Rect& rect, Color color) const;
    // A line of one pixel along the inside of the edges.
    void Frame(const Rect& rect, Color color) const;
    // On a transparent background.
    void DrawText(std::string_view text, const Rect& rect, const Font& font, Color color, TextLayout layout) const;
    void DrawImage(const Image& image, Point topLeft) const;

private:
    class Stroke;

    std::shared_ptr<_cairo> m_context;
    std::optional<Rect> m_clip;
};

}  // namespace qel::ui
