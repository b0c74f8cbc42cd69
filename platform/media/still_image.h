// An image as an entry of a playlist. Main-loop thread only.
#pragma once

#include "platform/media/progress.h"
#include "platform/media/video_area.h"
#include "platform/ui/canvas.h"

namespace qel::media {

class StillImage {
public:
    StillImage(ui::Image image, VideoArea& area);

    void SetOutput(const Conditions& conditions);

private:
    gboolean OnDraw(cairo_t* context);

    const ui::Image m_image;
    const ui::Widget m_picture = ui::OwnWidget(gtk_drawing_area_new());
    bool m_stretched = false;
};

}  // namespace qel::media
