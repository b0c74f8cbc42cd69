#include "common/http_client.h"

#include <curl/curl.h>

#include "platform/os/owners.h"

namespace qel {
namespace {

using CurlHandle = std::unique_ptr<CURL, DeleteWith<curl_easy_cleanup>>;
using CurlDriver = std::unique_ptr<CURLM, DeleteWith<curl_multi_cleanup>>;

constexpr auto kTimeoutCheckPeriod = 100ms;

}  // namespace

// One easy handle, driven through the multi interface because only that wait can be ended from another thread.
class CHttpClient::Transfer {
public:
    bool IsReady() const { return m_handle && m_driver; }

    template <typename T>
    int Set(CURLoption option, T value) {
        return curl_easy_setopt(m_handle.get(), option, value) == CURLE_OK ? 0 : kHttpFailed;
    }

    template <typename T>
    T Query(CURLINFO figure) const {
        T value{};
        return curl_easy_getinfo(m_handle.get(), figure, &value) == CURLE_OK ? value : kHttpFailed;
    }

    bool Run(const HttpTimeouts& timeouts, const Clock& clock, std::stop_token stop) {
        if (curl_multi_add_handle(m_driver.get(), m_handle.get()) != CURLM_OK) return false;
        const bool completed = Drive(timeouts, clock, std::move(stop));
        curl_multi_remove_handle(m_driver.get(), m_handle.get());
        return completed;
    }

private:
    bool Drive(const HttpTimeouts& timeouts, const Clock& clock, std::stop_token stop) {
        const std::stop_callback wake(stop, [this] { curl_multi_wakeup(m_driver.get()); });
        const Milliseconds start = clock.Ticks();
        Milliseconds lastProgress = start;
        curl_off_t received = 0;
        int running = 0;
        while (!stop.stop_requested() && curl_multi_perform(m_driver.get(), &running) == CURLM_OK) {
            if (running == 0) return Succeeded();
            const Milliseconds now = clock.Ticks();
            const auto size = Query<curl_off_t>(CURLINFO_SIZE_DOWNLOAD_T);
            if (std::exchange(received, size) != size) lastProgress = now;
            if (now - lastProgress >= timeouts.stall || now - start >= timeouts.total) break;
            curl_multi_poll(m_driver.get(), nullptr, 0, int(kTimeoutCheckPeriod.count()), nullptr);
        }
        return false;
    }

    bool Succeeded() {
        int furtherReports = 0;
        const CURLMsg* report = curl_multi_info_read(m_driver.get(), &furtherReports);
        return report != nullptr && report->data.result == CURLE_OK;
    }

    CurlHandle m_handle{curl_easy_init()};
    CurlDriver m_driver{curl_multi_init()};
};

CHttpClient::CHttpClient(HttpTimeouts timeouts, const Clock& clock) : m_timeouts(timeouts), m_clock(clock) {
    [[maybe_unused]] static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
}

CHttpClient::~CHttpClient() = default;

int CHttpClient::Init(std::FILE* file, size_t kibibytes) {
    m_answer.clear();
    m_file = file;
    m_capacity = file != nullptr ? 0 : kibibytes * 1024;
    m_transfer = std::make_unique<Transfer>();
    if (!m_transfer->IsReady()) m_transfer.reset();
    return SetPostFields("");  // without a body of its own, a POST would read standard input
}

int CHttpClient::Cleanup() {
    m_transfer.reset();
    return 0;
}

int CHttpClient::SetUserAgent(std::string_view text) {
    return m_transfer ? m_transfer->Set(CURLOPT_USERAGENT, std::string(text).c_str()) : kHttpNoHandle;
}

int CHttpClient::SetPostFields(std::string_view body) {
    return m_transfer ? m_transfer->Set(CURLOPT_COPYPOSTFIELDS, std::string(body).c_str()) : kHttpNoHandle;
}

int CHttpClient::Post(const std::string& url, std::stop_token stop) {
    if (!m_transfer) return kHttpNoHandle;
    m_transfer->Set(CURLOPT_POST, 1L);
    return Fetch(url, std::move(stop));
}

int CHttpClient::Get(const std::string& url, std::stop_token stop) {
    if (!m_transfer) return kHttpNoHandle;
    m_transfer->Set(CURLOPT_HTTPGET, 1L);
    return Fetch(url, std::move(stop));
}

int CHttpClient::Fetch(const std::string& url, std::stop_token stop) {
    m_answer.clear();
    m_transfer->Set(CURLOPT_URL, url.c_str());
    m_transfer->Set(CURLOPT_PROTOCOLS_STR, "http,https");
    m_transfer->Set(CURLOPT_ACCEPT_ENCODING, "gzip");
    m_transfer->Set(CURLOPT_WRITEFUNCTION, WriteCallback);
    m_transfer->Set(CURLOPT_WRITEDATA, this);
    m_transfer->Set(CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.connect.count()));
    m_transfer->Set(CURLOPT_NOSIGNAL, 1L);
    m_transfer->Set(CURLOPT_QUICK_EXIT, 1L);  // a stop doesn't wait for a name lookup that hangs
    return m_transfer->Run(m_timeouts, m_clock, std::move(stop)) ? 0 : kHttpFailed;
}

// Taking less than the whole chunk makes the library abort the transfer.
size_t CHttpClient::WriteCallback(const char* data, size_t size, size_t count, CHttpClient* client) {
    const size_t length = size * count;
    if (client->m_file != nullptr) return std::fwrite(data, 1, length, client->m_file);
    if (client->m_answer.size() + length >= client->m_capacity) return 0;
    client->m_answer.append(data, length);
    return length;
}

double CHttpClient::ContentLengthDownload() const {
    return m_transfer ? double(m_transfer->Query<curl_off_t>(CURLINFO_CONTENT_LENGTH_DOWNLOAD_T)) : kHttpNoHandle;
}

double CHttpClient::SpeedDownload() const {
    return m_transfer ? double(m_transfer->Query<curl_off_t>(CURLINFO_SPEED_DOWNLOAD_T)) : kHttpNoHandle;
}

double CHttpClient::SizeDownload() const {
    return m_transfer ? double(m_transfer->Query<curl_off_t>(CURLINFO_SIZE_DOWNLOAD_T)) : kHttpNoHandle;
}

int CHttpClient::ResponseCode() const {
    return m_transfer ? int(m_transfer->Query<long>(CURLINFO_RESPONSE_CODE)) : kHttpNoHandle;
}

int CHttpClient::HttpConnectCode() const {
    return m_transfer ? int(m_transfer->Query<long>(CURLINFO_HTTP_CONNECTCODE)) : kHttpNoHandle;
}

}  // namespace qel
