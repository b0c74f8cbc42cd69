/*
 * Fetches a URL by HTTP straight into a local file. BeginDownload() runs Fetch(), which opens the
 * file, makes the request and closes the file, and turns the outcome into the state and the return
 * value. Set() has to come first, as it supplies the URL and the path.
 */
#include "ads/downloads/downloader.h"

#include "common/http_client.h"
#include "platform/os/log.h"

namespace qel::ads {
namespace {

constexpr std::string_view kCaller = "CHttpDownloader::BeginDownload";

bool IsSuccess(int httpStatus) {
    return httpStatus >= 200 && httpStatus <= 299;
}

}  // namespace

void CDownloader::Set(std::string url, Path localPath, std::string_view userAgent) {
    m_url = std::move(url);
    m_localPath = std::move(localPath);
    m_userAgent = userAgent;
}

int CHttpDownloader::BeginDownload(std::stop_token stop) {
    m_state = DownloadStatus::Down_Downloading;
    bool fetched = Fetch(stop);
    // Checked even after a successful fetch, so a stop that comes at the last moment still removes
    // the file.
    if (stop.stop_requested()) {
        RemoveFile(m_localPath);
        fetched = false;
    }
    m_state = fetched ? DownloadStatus::Down_Completed : DownloadStatus::Down_Failure;
    return fetched ? 0 : -1;
}

File CHttpDownloader::CreateLocalFile() const {
    if (File file = OpenFile(m_localPath, "wb")) return file;
    std::error_code ignored;
    // The error can be ignored because the second attempt to open the file shows whether the
    // folder is there.
    std::filesystem::create_directory(m_localPath.parent_path(), ignored);
    return OpenFile(m_localPath, "wb");
}

bool CHttpDownloader::Fetch(std::stop_token stop) const {
    File file = CreateLocalFile();
    if (!file) {
        Log("{} - create file failure : {}", kCaller, m_localPath.native());
        return false;
    }
    CHttpClient client;
    client.Init(file.get(), 0);
    client.SetUserAgent(m_userAgent);
    const int result = client.Get(m_url, std::move(stop));
    Log("{} - get http request : {}.", kCaller, m_url);
    if (result != 0) {
        Log("{} - get http request failure.", kCaller);
        return false;
    }
    // A request that ends in a 404 has been answered too, so the result alone doesn't prove
    // success.
    if (!IsSuccess(client.ResponseCode())) {
        Log("{} - response code request failure.", kCaller);
        return false;
    }
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (!CloseFile(std::move(file))) {
        Log("{} - write file failure : {}", kCaller, m_localPath.native());
        return false;
    }
    return true;
}

}  // namespace qel::ads
