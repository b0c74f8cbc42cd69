#include "tests/support/http_server.h"

#include <fmt/core.h>
#include <httplib.h>

#include "tests/support/support.h"

namespace qel::test {
namespace {

constexpr size_t kTrickledBytes = 128;
constexpr size_t kTricklePiece = 4;
constexpr auto kTricklePause = 10ms;

}  // namespace

struct HttpServer::State {
    void Serve(const httplib::Request& in, httplib::Response& out) {
        const HttpRequest request{.method = in.method,
                                  .path = in.path,
                                  .target = in.target,
                                  .body = in.body,
                                  .userAgent = in.get_header_value("User-Agent"),
                                  .fields = {in.params.begin(), in.params.end()}};
        {
            const std::scoped_lock lock(mutex);
            requests.push_back(request);
        }
        Write(handler(request), out);
    }

    void Write(HttpAnswer answer, httplib::Response& out) const {
        out.status = answer.status;
        for (const auto& [name, value] : answer.headers) out.set_header(name, value);
        if (answer.ending == HttpAnswer::Ending::Whole) return out.set_content(answer.body, answer.contentType);
        if (answer.ending == HttpAnswer::Ending::Trickle) {
            const auto trickle = [=, this](size_t offset, size_t length, httplib::DataSink& sink) {
                const bool trickles = offset < kTrickledBytes;
                if (trickles) SystemClock().Sleep(kTricklePause, closing.get_token());
                return sink.write(answer.body.data() + offset, trickles ? std::min(kTricklePiece, length) : length);
            };
            return out.set_content_provider(answer.body.size(), answer.contentType, trickle);
        }
        out.set_content_provider(answer.body.size(), answer.contentType, [=, this](size_t, size_t, auto& sink) {
            sink.write(answer.body.data(), answer.body.size() / 2);
            if (answer.ending == HttpAnswer::Ending::StallHalfway) SystemClock().Sleep(1h, closing.get_token());
            return false;
        });
    }

    Handler handler;
    mutable std::mutex mutex;
    std::vector<HttpRequest> requests;
    std::stop_source closing;
    httplib::Server server;
    uint16_t port = 0;
    std::jthread thread;
};

HttpServer::HttpServer(Handler handler, uint16_t port) : m_state(std::make_unique<State>()) {
    m_state->handler = std::move(handler);
    httplib::Server& server = m_state->server;
    const auto serve = std::bind_front(&State::Serve, m_state.get());
    server.Get(".*", serve).Post(".*", serve).set_keep_alive_max_count(1);
    m_state->port = port == 0 ? uint16_t(server.bind_to_any_port("127.0.0.1")) : port;
    if (port != 0 && !server.bind_to_port("127.0.0.1", port)) throw std::runtime_error("the port is taken");
    m_state->thread = std::jthread([&server] { server.listen_after_bind(); });
    EXPECT_TRUE(WaitUntil([&server] { return server.is_running(); })) << "the test's web server didn't start";
}

HttpServer::~HttpServer() {
    m_state->closing.request_stop();
    m_state->server.stop();
}

uint16_t HttpServer::Port() const {
    return m_state->port;
}

std::string HttpServer::Url(std::string_view path) const {
    return fmt::format("http://127.0.0.1:{}{}", Port(), path);
}

std::vector<HttpRequest> HttpServer::Requests() const {
    const std::scoped_lock lock(m_state->mutex);
    return m_state->requests;
}

}  // namespace qel::test
