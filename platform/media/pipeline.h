// The GStreamer pipeline that plays the bytes it is fed, with its picture. Main-loop thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/media/gstreamer.h"
#include "platform/media/progress.h"
#include "platform/media/video_area.h"
#include "platform/os/bytes.h"

namespace qel::media {

// What the pipeline has told so far.
struct PipelineNews {
    bool reachedEnd = false;
    bool lacksDecoder = false;
    std::string error;
};

class Pipeline {
public:
    // It decodes up to the first picture and waits there. A failure shows in the news; ask nothing else after it.
    explicit Pipeline(VideoArea& area);
    ~Pipeline();

    const PipelineNews& ReadNews();

    bool HasRoom() const;
    void Feed(ByteView bytes);
    void FeedEnd();

    // The next picture and sound are decoded.
    bool IsReady() const;
    void SetRunning(bool running);
    void SetOutput(const Conditions& conditions, bool visible);

    Milliseconds Position() const;
    // How far picture and sound have fallen behind the pipeline's clock, for want of data.
    Milliseconds Lateness() const;

private:
    void OnElementSetup(GstElement* element);
    void ReadError(GstMessage* message);

    PipelineNews m_news;
    ui::Widget m_picture;
    const GstPtr<GstElement> m_playbin = MakeElement("playbin");
    GstPtr<GstElement> m_source;
    std::optional<std::pair<double, bool>> m_sound;  // volume and mute, as last set
    bool m_running = false;
};

}  // namespace qel::media
