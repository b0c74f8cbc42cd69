#include "platform/media/pipeline.h"

#include "platform/os/text.h"

namespace qel::media {
namespace {

using Uri = std::unique_ptr<GUri, DeleteWith<g_uri_unref>>;

// A live server sends seconds of stream at once and drops a client that falls behind, so the download is never held
// back by the playing.
constexpr int kDownloadRoom = 32 * 1024 * 1024;

bool IsWebUri(GUri* uri) {
    if (uri == nullptr || g_uri_get_host(uri) == nullptr) return false;
    const std::string_view scheme = g_uri_get_scheme(uri);
    return scheme == "http" || scheme == "https";
}

bool IsThisMachine(std::string_view host) {
    return host == "127.0.0.1" || EqualsNoCase(host, "localhost");
}

bool HasHeader(const GstStructure* headers, std::string_view name) {
    for (int i = 0; i < gst_structure_n_fields(headers); ++i) {
        if (EqualsNoCase(gst_structure_nth_field_name(headers, i), name)) return true;
    }
    return false;
}

// FFmpeg's demultiplexers can hang on a download so that the pipeline never stops. ASF and RealMedia have their own.
int ChooseElement(GstElement* /*bin*/, GstPad* /*pad*/, GstCaps* /*caps*/, GstElementFactory* factory,
                  gpointer /*data*/) {
    constexpr int kTry = 0;
    constexpr int kSkip = 2;
    return std::string_view(GST_OBJECT_NAME(factory)).starts_with("avdemux_") ? kSkip : kTry;
}

Milliseconds ToMilliseconds(gint64 nanoseconds) {
    return std::chrono::duration_cast<Milliseconds>(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace

Pipeline::Pipeline(const std::string& url, VideoArea& area) {
    const Uri uri(g_uri_parse(url.c_str(), GUriFlags(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED), nullptr));
    if (!IsWebUri(uri.get())) {
        m_news.error = "only http and https are fetched";
        return;
    }
    m_isLocal = IsThisMachine(g_uri_get_host(uri.get()));
    Open(ui::GText(g_uri_to_string(uri.get())).get(), area);
}

Pipeline::~Pipeline() {
    if (m_playbin) gst_element_set_state(m_playbin.get(), GST_STATE_NULL);
}

void Pipeline::Open(const std::string& url, VideoArea& area) {
    const auto sink = MakeElement("gtksink");
    if (sink) m_playbin = MakeElement("playbin");
    if (!m_playbin) {
        m_news.error = "GStreamer's playbin or gtksink is not installed";
        return;
    }
    GtkWidget* picture = nullptr;
    g_object_get(sink.get(), "widget", &picture, nullptr);
    m_picture.reset(picture);
    area.Add(picture);

    g_object_set(m_playbin.get(), "uri", url.c_str(), "video-sink", sink.get(), "buffer-size", kDownloadRoom,
                 "buffer-duration", gint64(0), nullptr);
    gst_util_set_object_arg(G_OBJECT(m_playbin.get()), "flags", "video+audio+soft-volume+deinterlace");
    ui::Connect<&Pipeline::OnElementSetup>(m_playbin.get(), "element-setup", this);
    ui::Connect<&Pipeline::OnSourceSetup>(m_playbin.get(), "source-setup", this);
    if (gst_element_set_state(m_playbin.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        if (ReadNews().error.empty()) m_news.error = "the pipeline doesn't start";
    }
}

void Pipeline::OnElementSetup(GstElement* element) {
    if (std::string_view(G_OBJECT_TYPE_NAME(element)) != "GstURIDecodeBin") return;
    g_signal_connect(element, "autoplug-select", G_CALLBACK(ChooseElement), nullptr);
}

// Patience and reconnecting are decided above: the source's own retry would ask a live stream for a byte range.
void Pipeline::OnSourceSetup(GstElement* source) {
    g_object_set(source, "timeout", 0U, "retries", 0, "iradio-mode", FALSE, nullptr);
    if (m_isLocal) g_object_set(source, "proxy", "direct://", nullptr);
    m_tap.Attach(source);
}

const PipelineNews& Pipeline::ReadNews() {
    if (!m_playbin) return m_news;
    const GstPtr<GstBus> bus(gst_element_get_bus(m_playbin.get()));
    while (const GstMessagePtr message{gst_bus_pop(bus.get())}) {
        if (message->type == GST_MESSAGE_EOS) m_news.reachedEnd = true;
        if (message->type == GST_MESSAGE_ERROR && m_news.error.empty()) ReadError(message.get());
        if (gst_message_has_name(message.get(), "http-headers")) ReadHeaders(gst_message_get_structure(message.get()));
    }
    return m_news;
}

void Pipeline::ReadError(GstMessage* message) {
    GError* parsed = nullptr;
    gst_message_parse_error(message, &parsed, nullptr);
    const GErrorPtr error(parsed);
    m_news.error = error->message;
    m_news.downloadBroke = g_error_matches(parsed, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ);
    m_news.lacksDecoder = g_error_matches(parsed, GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN) ||
                          g_error_matches(parsed, GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND);
}

void Pipeline::ReadHeaders(const GstStructure* report) {
    using enum PipelineNews::Ending;
    if (const char* url = gst_structure_get_string(report, "redirection-uri")) m_news.redirectedTo = url;
    const GstStructure* headers = gst_value_get_structure(gst_structure_get_value(report, "response-headers"));
    m_news.ending = Closing;
    if (HasHeader(headers, "Transfer-Encoding")) m_news.ending = LastChunk;
    if (HasHeader(headers, "Content-Length")) m_news.ending = Length;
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
