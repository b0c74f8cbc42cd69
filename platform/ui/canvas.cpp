/*
 * Paints through cairo, Pango and gdk-pixbuf. A drawing operation sets up a Stroke, which saves
 * the cairo state, clips to the target rectangle and the canvas's own clip, and restores the state
 * when the operation ends, so colours and clips don't carry over to the next one. Copies of a
 * canvas share one cairo context by counted ownership, so a clipped copy paints on the same
 * surface as the original.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/ui/toolkit.h"

namespace qel::ui {
namespace {

// A point is 1/72 inch, taken here at 96 pixels to the inch: 9 points make 12 pixels.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

void SetColor(cairo_t* context, Color color) {
    // The narrowing cast drops the channels above the wanted one: 0xFF8000 gives 1.0, 128/255 and
    // 0.
    const auto channel = [&](int shift) { return uint8_t(uint32_t(color) >> shift) / 255.0; };
    cairo_set_source_rgb(context, channel(16), channel(8), channel(0));
}

}  // namespace

Font Font::Desktop() {
    char* name = nullptr;
    // The name stays null when the toolkit doesn't start, and the fallback font below is used.
    if (StartToolkit()) g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
    const GText ownedName(name);
    Font font;
    font.m_description = {pango_font_description_from_string(name != nullptr ? name : "Sans 9"),
                          pango_font_description_free};
    return font;
}

int Font::Height() const {
    const double size = pango_units_to_double(pango_font_description_get_size(m_description.get()));
    const bool inPixels = pango_font_description_get_size_is_absolute(m_description.get());
    return int(std::lround(inPixels ? size : size * kPixelsPerPoint));
}

std::optional<Image> Image::Decode(std::string_view contents) {
    // The stream reads `contents` in place. Decoding finishes within this call, so the view
    // needn't last longer.
    const GObjectPtr<GInputStream> stream(
        g_memory_input_stream_new_from_data(contents.data(), gssize(contents.size()), nullptr));
    GObjectPtr<GdkPixbuf> pixels(gdk_pixbuf_new_from_stream(stream.get(), nullptr, nullptr));
    if (!pixels) return std::nullopt;
    Image image;
    image.m_pixels = std::move(pixels);
    return image;
}

Size Image::GetSize() const {
    return {gdk_pixbuf_get_width(m_pixels.get()), gdk_pixbuf_get_height(m_pixels.get())};
}

// One drawing operation, confined to a rectangle. It leaves the context as it found it.
class Canvas::Stroke {
public:
    Stroke(const Canvas& canvas, const Rect& rect) : m_context(canvas.m_context.get()) {
        const Rect clip = rect.Within(canvas.m_clip.value_or(rect));
        cairo_save(m_context);
        // cairo_clip() only narrows the clip in force, so the save before it is what lets the
        // destructor bring the wider one back.
        cairo_rectangle(m_context, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(m_context);
    }
    Stroke(const Stroke&) = delete;
    Stroke& operator=(const Stroke&) = delete;
    ~Stroke() { cairo_restore(m_context); }

private:
    cairo_t* m_context;
};

// Takes a reference of its own; the caller still has to release the one it holds.
Canvas::Canvas(cairo_t* context) : m_context(cairo_reference(context), cairo_destroy) {}

Canvas Canvas::Clipped(const Rect& rect) const {
    Canvas clipped = *this;
    clipped.m_clip = rect.Within(m_clip.value_or(rect));
    return clipped;
}

void Canvas::Fill(const Rect& rect, Color color) const {
    const Stroke stroke(*this, rect);
    SetColor(m_context.get(), color);
    cairo_paint(m_context.get());
}

void Canvas::Frame(const Rect& rect, Color color) const {
    if (rect.IsEmpty()) return;
    Fill({rect.x, rect.y, rect.width, 1}, color);
    Fill({rect.x, rect.Bottom() - 1, rect.width, 1}, color);
    Fill({rect.x, rect.y, 1, rect.height}, color);
    Fill({rect.Right() - 1, rect.y, 1, rect.height}, color);
}

void Canvas::DrawText(std::string_view text, const Rect& rect, const Font& font, Color color, TextLayout layout) const {
    if (text.empty()) return;
    const Stroke stroke(*this, rect);
    const GObjectPtr<PangoLayout> block(pango_cairo_create_layout(m_context.get()));
    pango_layout_set_font_description(block.get(), font.m_description.get());
    pango_layout_set_text(block.get(), text.data(), int(text.size()));
    if (layout == TextLayout::SingleLine) {
        pango_layout_set_single_paragraph_mode(block.get(), TRUE);
    } else {
        // Setting a width is what turns wrapping on, and lines are centred within it. Pango counts
        // it in fractions of a pixel, hence the scale.
        pango_layout_set_width(block.get(), rect.width * PANGO_SCALE);
        pango_layout_set_alignment(block.get(), PANGO_ALIGN_CENTER);
    }
    int height = 0;
    pango_layout_get_pixel_size(block.get(), nullptr, &height);
    // Text taller than the rectangle starts above it and is cut at both ends: a height of 20 in 14
    // gives an offset of -3.
    const int top = rect.y + (rect.height - height) / 2;
    SetColor(m_context.get(), color);
    cairo_move_to(m_context.get(), rect.x, top);
    pango_cairo_show_layout(m_context.get(), block.get());
    // The path isn't part of the state that cairo saves, so the current point left by the text is
    // cleared here.
    cairo_new_path(m_context.get());
}

void Canvas::DrawImage(const Image& image, Point topLeft) const {
    const Size size = image.GetSize();
    const Stroke stroke(*this, {topLeft.x, topLeft.y, size.width, size.height});
    gdk_cairo_set_source_pixbuf(m_context.get(), image.m_pixels.get(), topLeft.x, topLeft.y);
    cairo_paint(m_context.get());
}

}  // namespace qel::ui
