// Looks at a download on its way into the pipeline. It takes a playlist out, since the URL must be fetched only once
// (the server counts an ad as shown), and it finds the script commands, which the demultiplexer passes over. The
// source's thread feeds it and the main-loop thread asks; it must outlive the source's run.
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
};

class DownloadTap {
public:
    void Attach(GstElement* source);

    DownloadState State() const;
    std::string PlaylistText() const;
    // Those that are due when the stream has played up to `position`.
    std::vector<ScriptCommand> TakeCommands(Milliseconds position);

private:
    static GstPadProbeReturn Probe(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    void Read(ByteView bytes);

    mutable std::mutex m_mutex;
    DownloadState m_state;
    std::string m_text;  // the first bytes, or all of a playlist
    ScriptScanner m_scanner;
    std::deque<ScriptCommand> m_commands;
};

}  // namespace qel::media
