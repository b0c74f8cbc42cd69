#include "platform/media/pipeline.h"

#include <gst/app/gstappsrc.h>

namespace qel::media {
namespace {

// A live server sends seconds of stream at once and drops a client that falls behind, so there is room for minutes.
constexpr uint64_t kMostQueued = 32 * 1024 * 1024;

// FFmpeg's demultiplexers can hang on a stream so that the pipeline never stops. ASF and RealMedia have their own.
int ChooseElement(GstElement* /*bin*/, GstPad* /*pad*/, GstCaps* /*caps*/, GstElementFactory* factory,
                  gpointer /*data*/) {
    constexpr int kTry = 0;
    constexpr int kSkip = 2;
    return g_str_has_prefix(GST_OBJECT_NAME(factory), "avdemux_") ? kSkip : kTry;
}

GstPadProbeReturn DropUntilKeyFrame(GstPad* /*pad*/, GstPadProbeInfo* probe, gpointer /*data*/) {
    const bool isDelta = GST_BUFFER_FLAG_IS_SET(gst_pad_probe_info_get_buffer(probe), GST_BUFFER_FLAG_DELTA_UNIT);
    return isDelta ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_REMOVE;
}

// A live stream is joined anywhere, and what a decoder makes of the frames before the first key frame is grey mush.
void StartDecodersAtKeyFrames(GstBin* /*playbin*/, GstBin* /*parent*/, GstElement* element, gpointer /*data*/) {
    constexpr GstElementFactoryListType kVideoDecoder =
        GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO;
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory == nullptr || !gst_element_factory_list_is_type(factory, kVideoDecoder)) return;
    if (const GstPtr<GstPad> input{gst_element_get_static_pad(element, "sink")}) {
        gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, DropUntilKeyFrame, nullptr, nullptr);
    }
}

Milliseconds ToMilliseconds(gint64 nanoseconds) {
    return std::chrono::duration_cast<Milliseconds>(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace

Pipeline::Pipeline(VideoArea& area) {
    const auto sink = MakeElement("gtksink");
    if (!m_playbin || !sink) {
        m_news.error = "GStreamer's playbin or gtksink is not installed";
        return;
    }
    GtkWidget* picture = nullptr;
    g_object_get(sink.get(), "widget", &picture, nullptr);
    m_picture.reset(picture);
    area.Add(picture);

    g_object_set(m_playbin.get(), "uri", "appsrc://", "video-sink", sink.get(), nullptr);
    gst_util_set_object_arg(G_OBJECT(m_playbin.get()), "flags", "video+audio+soft-volume+deinterlace");
    g_signal_connect(m_playbin.get(), "deep-element-added", G_CALLBACK(StartDecodersAtKeyFrames), nullptr);
    ui::Connect<&Pipeline::OnElementSetup>(m_playbin.get(), "element-setup", this);
    gst_element_set_state(m_playbin.get(), GST_STATE_PAUSED);
    g_signal_handlers_disconnect_by_data(m_playbin.get(), this);
    if (!m_source) m_news.error = "GStreamer's appsrc is not installed";
}

Pipeline::~Pipeline() {
    if (m_playbin) gst_element_set_state(m_playbin.get(), GST_STATE_NULL);
}

// Hears of the elements that are made at the start, on this thread; the rest come with the data.
void Pipeline::OnElementSetup(GstElement* element) {
    if (GST_IS_APP_SRC(element)) m_source.reset(GST_ELEMENT(gst_object_ref(element)));
    if (std::string_view(G_OBJECT_TYPE_NAME(element)) == "GstURIDecodeBin") {
        g_signal_connect(element, "autoplug-select", G_CALLBACK(ChooseElement), nullptr);
    }
}

const PipelineNews& Pipeline::ReadNews() {
    if (!m_news.error.empty()) return m_news;
    const GstPtr<GstBus> bus(gst_element_get_bus(m_playbin.get()));
    while (const GstMessagePtr message{gst_bus_pop(bus.get())}) {
        if (message->type == GST_MESSAGE_EOS) m_news.reachedEnd = true;
        if (message->type == GST_MESSAGE_ERROR && m_news.error.empty()) ReadError(message.get());
    }
    return m_news;
}

void Pipeline::ReadError(GstMessage* message) {
    GError* parsed = nullptr;
    gst_message_parse_error(message, &parsed, nullptr);
    const GErrorPtr error(parsed);
    m_news.error = error->message;
    m_news.lacksDecoder = g_error_matches(parsed, GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN) ||
                          g_error_matches(parsed, GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND);
}

bool Pipeline::HasRoom() const {
    return gst_app_src_get_current_level_bytes(GST_APP_SRC(m_source.get())) < kMostQueued;
}

void Pipeline::Feed(ByteView bytes) {
    if (bytes.empty()) return;
    gst_app_src_push_buffer(GST_APP_SRC(m_source.get()), gst_buffer_new_memdup(bytes.data(), bytes.size()));
}

void Pipeline::FeedEnd() {
    gst_app_src_end_of_stream(GST_APP_SRC(m_source.get()));
}

bool Pipeline::IsReady() const {
    return gst_element_get_state(m_playbin.get(), nullptr, nullptr, 0) == GST_STATE_CHANGE_SUCCESS;
}

void Pipeline::SetRunning(bool running) {
    if (std::exchange(m_running, running) == running) return;
    gst_element_set_state(m_playbin.get(), running ? GST_STATE_PLAYING : GST_STATE_PAUSED);
}

void Pipeline::SetOutput(const Conditions& conditions, bool visible) {
    const std::pair sound(conditions.volume, conditions.muted || conditions.interrupted);
    if (std::exchange(m_sound, sound) != sound) {
        g_object_set(m_playbin.get(), "volume", sound.first, "mute", gboolean(sound.second), nullptr);
    }
    const GtkAlign alignment = conditions.stretched ? GTK_ALIGN_FILL : GTK_ALIGN_CENTER;
    gtk_widget_set_halign(m_picture.get(), alignment);
    gtk_widget_set_valign(m_picture.get(), alignment);
    gtk_widget_set_visible(m_picture.get(), visible && !conditions.interrupted);
}

Milliseconds Pipeline::Position() const {
    gint64 position = 0;
    return gst_element_query_position(m_playbin.get(), GST_FORMAT_TIME, &position) ? ToMilliseconds(position) : 0ms;
}

// The position never passes the last sample that was played, while the clock runs on.
Milliseconds Pipeline::Lateness() const {
    if (!m_running || !IsReady()) return 0ms;
    const GstClockTime clock = gst_element_get_current_running_time(m_playbin.get());
    return GST_CLOCK_TIME_IS_VALID(clock) ? ToMilliseconds(gint64(clock)) - Position() : 0ms;
}

}  // namespace qel::media
