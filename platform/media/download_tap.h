// Looks at a download on its way into the pipeline. It takes out playlists and images, which the pipeline can't play
// and which must not be fetched twice (the server counts an ad as shown), and it finds the script commands, which the
// demultiplexer passes over. The source's thread feeds it and the main-loop thread asks; it outlives the source's run.
#pragma once

#include <deque>
#include <mutex>

#include "platform/media/gstreamer.h"
#include "platform/media/script_scanner.h"

namespace qel::media {

enum class Content { Unknown, Playlist, Image, Stream };

struct DownloadState {
    Content content = Content::Unknown;
    uint64_t received = 0;
    bool complete = false;

    bool IsTakenOut() const { return content == Content::Playlist || content == Content::Image; }
};

class DownloadTap {
public:
    void Attach(GstElement* source);

    DownloadState State() const;
    // The playlist or image.
    std::string TakenOut() const;
    // Those that are due when the stream has played up to `position`.
    std::vector<ScriptCommand> TakeCommands(Milliseconds position);

private:
    static GstPadProbeReturn Probe(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void Read(ByteView bytes);

    mutable std::mutex m_mutex;
    DownloadState m_state;
    std::string m_kept;  // the first bytes, or all that is taken out
    ScriptScanner m_scanner;
    std::deque<ScriptCommand> m_commands;
};

}  // namespace qel::media
