#include "platform/media/still_image.h"

#include <algorithm>
#include <cmath>

namespace qel::media {

StillImage::StillImage(ui::Image image, VideoArea& area) : m_image(std::move(image)) {
    ui::Connect<&StillImage::OnDraw>(m_picture.get(), "draw", this);
    area.Add(m_picture.get());
}

void StillImage::SetOutput(const Conditions& conditions) {
    if (m_stretched != conditions.stretched) gtk_widget_queue_draw(m_picture.get());
    m_stretched = conditions.stretched;
    gtk_widget_set_visible(m_picture.get(), !conditions.interrupted);
}

// Centred, and in its own shape.
gboolean StillImage::OnDraw(cairo_t* context) {
    const double width = gtk_widget_get_allocated_width(m_picture.get());
    const double height = gtk_widget_get_allocated_height(m_picture.get());
    const Size size = m_image.GetSize();
    const double scale = std::min({width / size.width, height / size.height, m_stretched ? HUGE_VAL : 1.0});
    cairo_translate(context, (width - scale * size.width) / 2, (height - scale * size.height) / 2);
    cairo_scale(context, scale, scale);
    ui::Canvas(context).DrawImage(m_image, {});
    return GDK_EVENT_PROPAGATE;
}

}  // namespace qel::media
