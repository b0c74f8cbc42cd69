// Fetches one URL into one local file. A downloader belongs to whoever holds it: its maker, the queue, then the worker.
#pragma once

#include <stop_token>

#include "platform/os/files.h"

namespace qel::ads {

enum class DownloadStatus : uint32_t {
    Down_InvalidUrl = 0,
    Down_Completed = 1,
    Down_Downloading = 2,
    Down_NotStart = 3,
    Down_Failure = 4,
    Down_PrepareDown = 5,
    Down_unableDown = 6,
};

class CDownloader {
public:
    virtual ~CDownloader() = default;

    void Set(std::string url, Path localPath, std::string_view userAgent);
    // 0 when the whole file is on disk, else -1; State() tells the same. What a failure leaves is the caller's to
    // remove, but a stopped download leaves nothing.
    virtual int BeginDownload(std::stop_token stop) = 0;
    DownloadStatus State() const { return m_state; }

protected:
    DownloadStatus m_state = DownloadStatus::Down_NotStart;
    std::string m_url;
    Path m_localPath;
    std::string m_userAgent;
};

// Takes any complete answer with a 2xx status. It makes the last folder of the path when that is missing.
class CHttpDownloader final : public CDownloader {
public:
    int BeginDownload(std::stop_token stop) override;

private:
    File CreateLocalFile() const;
    bool Fetch(std::stop_token stop) const;
};

}  // namespace qel::ads
