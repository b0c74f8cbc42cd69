#include "platform/media/download.h"

#include <fmt/core.h>
#include <gst/base/gsttypefindhelper.h>
#include <libsoup/soup.h>

#include "platform/media/gstreamer.h"
#include "platform/media/playlist.h"
#include "platform/os/text.h"
#include "platform/ui/toolkit.h"

namespace qel::media {
namespace {

using ui::GObjectPtr;

constexpr size_t kMostKept = 8 * 1024 * 1024;
constexpr size_t kReadSize = 64 * 1024;

// Keeps the HTTP library's timers off the main loop.
class OwnMainContext {
public:
    OwnMainContext() { g_main_context_push_thread_default(m_context.get()); }
    ~OwnMainContext() { g_main_context_pop_thread_default(m_context.get()); }

private:
    const std::unique_ptr<GMainContext, DeleteWith<g_main_context_unref>> m_context{g_main_context_new()};
};

// Null for anything but a web address.
GObjectPtr<SoupMessage> MakeRequest(const std::string& url) {
    const std::string lower = ToLower(url);
    if (!lower.starts_with("http://") && !lower.starts_with("https://")) return nullptr;
    return GObjectPtr<SoupMessage>(soup_message_new("GET", url.c_str()));
}

// It never times out: how long to wait depends on what is being played.
GObjectPtr<SoupSession> MakeSession(std::string_view host) {
    GObjectPtr<SoupSession> session(soup_session_new_with_options("timeout", 0U, nullptr));
    if (host == "127.0.0.1" || host == "localhost") soup_session_set_proxy_resolver(session.get(), nullptr);
    return session;
}

Ending EndingOf(SoupMessage* answer) {
    switch (soup_message_headers_get_encoding(soup_message_get_response_headers(answer))) {
        case SOUP_ENCODING_EOF: return Ending::Closing;
        case SOUP_ENCODING_CHUNKED: return Ending::LastChunk;
        default: return Ending::Length;
    }
}

// The content type is no help: a playlist and a video come under the same one. Some formats are known only by their
// first hundred bytes or so, and the first read over a slow link may bring fewer, so a guess waits for more unless
// nothing more will come.
Content Classify(std::string_view start, bool isWhole) {
    constexpr size_t kEnoughToTell = 4096;
    const auto isPlaylist = IsPlaylist(start);
    if (!isPlaylist) return Content::Unknown;
    if (*isPlaylist) return Content::Playlist;
    GstTypeFindProbability certainty = GST_TYPE_FIND_NONE;
    const GstCapsPtr type(gst_type_find_helper_for_data(nullptr, reinterpret_cast<const guint8*>(start.data()),
                                                        start.size(), &certainty));
    if (certainty < GST_TYPE_FIND_LIKELY && !isWhole && start.size() < kEnoughToTell) return Content::Unknown;
    const std::string_view name = type ? gst_structure_get_name(gst_caps_get_structure(type.get(), 0)) : "";
    return name.starts_with("image/") ? Content::Image : Content::Stream;
}

}  // namespace

Download::Download(std::string url) {
    m_worker.Start("media download", [this, url = std::move(url)](std::stop_token stop) {
        std::string error = Fetch(url, std::move(stop));
        const std::scoped_lock lock(m_mutex);
        if (m_state.content == Content::Unknown) m_state.content = Classify(m_kept, true);
        if (error.empty() && m_state.content == Content::Unknown) error = "the answer is empty";
        m_state.error = std::move(error);
        m_state.isOver = true;
    });
}

DownloadState Download::State() const {
    const std::scoped_lock lock(m_mutex);
    return m_state;
}

std::string Download::Take() {
    const std::scoped_lock lock(m_mutex);
    m_taken.notify_one();
    return std::exchange(m_kept, {});
}

std::string Download::Fetch(const std::string& url, std::stop_token stop) {
    const OwnMainContext context;
    const auto message = MakeRequest(url);
    if (!message) return "only http and https addresses are fetched";
    const auto session = MakeSession(g_uri_get_host(soup_message_get_uri(message.get())));
    const GObjectPtr<GCancellable> cancel(g_cancellable_new());
    const std::stop_callback onStop(stop, [&] { g_cancellable_cancel(cancel.get()); });

    GError* error = nullptr;
    const GObjectPtr<GInputStream> body(soup_session_send(session.get(), message.get(), cancel.get(), &error));
    if (!body) return GErrorPtr(error)->message;
    const int status = soup_message_get_status(message.get());
    if (!SOUP_STATUS_IS_SUCCESSFUL(status)) return fmt::format("the server answers {}", status);
    {
        const std::scoped_lock lock(m_mutex);
        m_state.ending = EndingOf(message.get());
        m_state.url = ui::GText(g_uri_to_string(soup_message_get_uri(message.get()))).get();
    }

    std::string piece(kReadSize, '\0');
    while (const gssize size = g_input_stream_read(body.get(), piece.data(), piece.size(), cancel.get(), &error)) {
        if (size < 0) return GErrorPtr(error)->message;
        if (!Keep({piece.data(), size_t(size)}, stop)) return "the file is too large";
    }
    return {};
}

// A playlist or an image is of use only as a whole, so nobody would make room.
bool Download::Keep(std::string_view bytes, std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    m_kept += bytes;
    m_state.received += bytes.size();
    if (m_state.content == Content::Unknown) m_state.content = Classify(m_kept, false);
    const auto hasRoom = [this] { return m_kept.size() < kMostKept; };
    return m_state.content == Content::Stream ? m_taken.wait(lock, std::move(stop), hasRoom) : hasRoom();
}

}  // namespace qel::media
