// The GStreamer pipeline that fetches and plays one URL, with its picture. Main-loop thread only.
#pragma once

#include "platform/media/download_tap.h"
#include "platform/media/progress.h"
#include "platform/media/video_area.h"

namespace qel::media {

// What the pipeline has told so far.
struct PipelineNews {
    // How the server marks the end of its answer.
    enum class Ending { NotKnownYet, Length, LastChunk, Closing };

    Ending ending = Ending::NotKnownYet;
    std::string redirectedTo;
    bool reachedEnd = false;
    bool downloadBroke = false;
    bool lacksDecoder = false;
    std::string error;
};

class Pipeline {
public:
    // Starts the download, and decodes up to the first picture. A failure shows in the news.
    Pipeline(const std::string& url, VideoArea& area);
    // Prompt, whatever the server does.
    ~Pipeline();

    const PipelineNews& ReadNews();
    const PipelineNews& News() const { return m_news; }
    DownloadTap& Tap() { return m_tap; }

    // The next picture and sound are decoded.
    bool IsReady() const;
    void SetRunning(bool running);
    void SetOutput(const Conditions& conditions, bool visible);

    Milliseconds Position() const;
    // How far picture and sound have fallen behind the pipeline's clock, for want of data.
    Milliseconds Lateness() const;

private:
    void Open(const std::string& url, VideoArea& area);
    void OnElementSetup(GstElement* element);
    void OnSourceSetup(GstElement* source);
    void ReadError(GstMessage* message);
    void ReadHeaders(const GstStructure* report);

    DownloadTap m_tap;
    PipelineNews m_news;
    ui::Widget m_picture;
    GstPtr<GstElement> m_playbin;
    std::optional<std::pair<double, bool>> m_sound;  // volume and mute, as last set
    bool m_isLocal = false;
    bool m_running = false;
};

}  // namespace qel::media
