// The one way to make an HTTP request. A client belongs to one thread at a time; another thread ends its transfer
// through the stop token.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/os/clock.h"

namespace qel {

inline constexpr std::string_view kPlayerUserAgent = "QELPlayer 2.3.5.3";
inline constexpr size_t kAnswerKibibytes = 512;

inline constexpr int kHttpNoHandle = -1;
inline constexpr int kHttpFailed = -2;

struct HttpTimeouts {
    Milliseconds connect = 10s;
    Milliseconds stall = 30s;  // without a byte of the body
    Milliseconds total = Milliseconds::max();
};

// Results are 0 or a figure, else one of the two codes above. An HTTP error status is no failure: ask ResponseCode().
class IHttpClient {
public:
    virtual ~IHttpClient() = default;

    // The answer goes to the caller's file or, without one, to a buffer that takes anything shorter than its size.
    virtual int Init(std::FILE* file, size_t kibibytes) = 0;
    // Releases the transfer handle; the answer stays readable.
    virtual int Cleanup() = 0;
    virtual int SetUserAgent(std::string_view text) = 0;
    virtual int SetPostFields(std::string_view body) = 0;
    virtual int Post(const std::string& url, std::stop_token stop) = 0;

    virtual double ContentLengthDownload() const = 0;
    virtual double SpeedDownload() const = 0;
    virtual double SizeDownload() const = 0;
    virtual int ResponseCode() const = 0;
    virtual int HttpConnectCode() const = 0;
    virtual std::string_view Data() const = 0;
    virtual size_t DataLength() const = 0;
};

// Speaks http and https only, since its URLs come from service answers.
class CHttpClient final : public IHttpClient {
public:
    explicit CHttpClient(HttpTimeouts timeouts = {}, const Clock& clock = SystemClock());
    ~CHttpClient() override;

    int Init(std::FILE* file, size_t kibibytes) override;
    int Cleanup() override;
    int SetUserAgent(std::string_view text) override;
    int SetPostFields(std::string_view body) override;
    int Post(const std::string& url, std::stop_token stop) override;
    int Get(const std::string& url, std::stop_token stop);

    double ContentLengthDownload() const override;
    double SpeedDownload() const override;
    double SizeDownload() const override;
    int ResponseCode() const override;
    int HttpConnectCode() const override;
    std::string_view Data() const override { return m_answer; }
    size_t DataLength() const override { return m_answer.size(); }

private:
    class Transfer;

    static size_t WriteCallback(const char* data, size_t size, size_t count, CHttpClient* client);
    int Fetch(const std::string& url, std::stop_token stop);

    const HttpTimeouts m_timeouts;
    const Clock& m_clock;
    std::unique_ptr<Transfer> m_transfer;
    std::string m_answer;
    size_t m_capacity = 0;
    std::FILE* m_file = nullptr;
};

}  // namespace qel
