// Fetches one URL over http or https on a thread of its own, and tells what kind of content it is. Each URL is asked
// for only once, since the server counts an ad as shown. One other thread owns it and takes what has come.
//
// GStreamer's own HTTP source is not used: in 1.22 it crashes now and then when it is stopped just as the answer comes.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/os/bytes.h"
#include "platform/os/worker.h"

namespace qel::media {

enum class Content { Unknown, Playlist, Image, Stream };

// How the server marks the end of its answer.
enum class Ending { NotKnownYet, Length, LastChunk, Closing };

struct DownloadState {
    Content content = Content::Unknown;
    Ending ending = Ending::NotKnownYet;
    std::string url;  // after any redirection
    uint64_t received = 0;
    bool isOver = false;
    std::string error;  // why it is over early
};

class Download {
public:
    explicit Download(std::string url);

    DownloadState State() const;
    // What has come since the last call. The download waits while too much of a stream lies here.
    std::string Take();

private:
    // Gives the error, or no text.
    std::string Fetch(const std::string& url, std::stop_token stop);
    bool Keep(std::string_view bytes, std::stop_token stop);

    mutable std::mutex m_mutex;
    std::condition_variable_any m_taken;
    DownloadState m_state;
    std::string m_kept;
    Worker m_worker;
};

}  // namespace qel::media
