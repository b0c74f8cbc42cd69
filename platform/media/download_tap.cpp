/*
 * Watches what leaves a source element through a probe on its pad. Read() counts each buffer,
 * classifies the content from the bytes kept so far and collects script commands. Once the content
 * proves to be a playlist or an image, the probe drops whatever comes, and TakenOut() gives the
 * text.
 */
#include "platform/media/download_tap.h"

#include <gst/base/gsttypefindhelper.h>

#include "platform/media/playlist.h"

namespace qel::media {
namespace {

constexpr size_t kMostTakenOut = 8 * 1024 * 1024;
constexpr size_t kMostWaitingCommands = 256;

Content Classify(std::string_view start) {
    const auto isPlaylist = IsPlaylist(start);
    // No answer means that the start is too short to tell, so the next buffer tries again with
    // more.
    if (!isPlaylist) return Content::Unknown;
    if (*isPlaylist) return Content::Playlist;
    const GstCapsPtr type(
        gst_type_find_helper_for_data(nullptr, reinterpret_cast<const guint8*>(start.data()), start.size(), nullptr));
    const std::string_view name = type ? gst_structure_get_name(gst_caps_get_structure(type.get(), 0)) : "";
    return name.starts_with("image/") ? Content::Image : Content::Stream;
}

}  // namespace

void DownloadTap::Attach(GstElement* source) {
    const std::scoped_lock lock(m_mutex);
    const GstPtr<GstPad> pad(gst_element_get_static_pad(source, "src"));
    const auto kinds = GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM);
    // The probe holds a bare pointer to this object, which must therefore stay alive and in place
    // while the pad can call it.
    gst_pad_add_probe(pad.get(), kinds, Probe, this, nullptr);
}

DownloadState DownloadTap::State() const {
    const std::scoped_lock lock(m_mutex);
    return m_state;
}

std::string DownloadTap::TakenOut() const {
    const std::scoped_lock lock(m_mutex);
    return m_kept;
}

std::vector<ScriptCommand> DownloadTap::TakeCommands(Milliseconds position) {
    const std::scoped_lock lock(m_mutex);
    std::vector<ScriptCommand> due;
    // Stops at the first command that isn't due, so commands leave in the order in which they were
    // found.
    for (; !m_commands.empty() && m_commands.front().position <= position; m_commands.pop_front()) {
        due.push_back(std::move(m_commands.front()));
    }
    return due;
}

GstPadProbeReturn DownloadTap::Probe(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer self) {
    auto& tap = *static_cast<DownloadTap*>(self);
    const std::scoped_lock lock(tap.m_mutex);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
        Bytes bytes(gst_buffer_get_size(buffer));
        gst_buffer_extract(buffer, 0, bytes.data(), bytes.size());
        tap.Read(bytes);
    } else if (GST_EVENT_TYPE(gst_pad_probe_info_get_event(info)) == GST_EVENT_EOS) {
        tap.m_state.complete = true;
    }
    // Decided after reading, so the buffer that settles the question is itself dropped. The
    // end-of-stream event of such content is dropped too.
    return tap.m_state.IsTakenOut() ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

void DownloadTap::Read(ByteView bytes) {
    if (m_state.complete) return;
    m_state.received += bytes.size();
    // Must precede Classify(), which judges all bytes kept so far. Once the content is a stream,
    // nothing more is kept.
    if (m_state.content != Content::Stream) m_kept += AsText(bytes);
    if (m_state.content == Content::Unknown) m_state.content = Classify(m_kept);
    if (m_kept.size() >= kMostTakenOut) m_state.complete = true;
    for (ScriptCommand& command : m_scanner.Scan(bytes)) {
        // When the queue is full, new commands are lost and the waiting ones stay.
        if (m_commands.size() < kMostWaitingCommands) m_commands.push_back(std::move(command));
    }
}

}  // namespace qel::media
