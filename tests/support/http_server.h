// Real HTTP servers on loopback for a test to talk to.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/socket.h"

namespace qel::test {

struct HttpRequest {
    std::string method;
    std::string path;
    std::string target;  // the path with its query, as sent
    std::string body;
    std::string userAgent;
    std::map<std::string, std::string> fields;  // of the query and the form, decoded
};

struct HttpAnswer {
    // Trickle: the first bytes come a few at a time, a moment apart, as over a slow link; then the rest.
    enum class Ending { Whole, CutHalfway, StallHalfway, Trickle };

    std::string body;
    int status = 200;
    std::string contentType = "application/octet-stream";
    std::map<std::string, std::string> headers;
    Ending ending = Ending::Whole;
};

// Answers every request through one handler, on several threads at once.
class HttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;

    explicit HttpServer(Handler handler, uint16_t port = 0);
    ~HttpServer();

    uint16_t Port() const;
    std::string Url(std::string_view path) const;
    std::vector<HttpRequest> Requests() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Takes connections and never says a word.
class SilentServer {
public:
    explicit SilentServer(uint16_t port = 0) : m_listener(ListenOn({kLoopbackAddress, port}, 64)) {}

    uint16_t Port() const { return m_listener.LocalEndpoint().value().port; }
    bool HasCaller() const { return m_listener.WaitReadable(0ms); }

private:
    Socket m_listener;
};

// Nothing listens here in a test's network namespace.
inline constexpr uint16_t kDeadPort = 1;

}  // namespace qel::test
