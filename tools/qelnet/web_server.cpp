#include "tools/qelnet/web_server.h"

#include <fmt/core.h>
#include <httplib.h>

namespace qel::qelnet {

std::string WebRequest::Field(const std::string& name) const {
    const auto field = fields.find(name);
    return field == fields.end() ? "" : field->second;
}

WebServer::WebServer(Endpoint local) : m_server(std::make_unique<httplib::Server>()), m_local(local) {
    m_server->set_keep_alive_max_count(1);         // an idle connection would hold up Stop()
    m_server->set_socket_options([](int socket) {  // the library's own choice would let two servers share the port
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    const std::string host = local.address.ToString();
    if (local.port == 0) m_local.port = uint16_t(std::max(m_server->bind_to_any_port(host), 0));
    if (local.port == 0 ? m_local.port == 0 : !m_server->bind_to_port(host, local.port)) {
        throw std::runtime_error(fmt::format("the web services can't listen on TCP {}", local.ToString()));
    }
}

WebServer::~WebServer() {
    Stop();
}

std::string WebServer::Url(std::string_view path) const {
    return fmt::format("http://{}{}", m_local.ToString(), path);
}

void WebServer::Add(std::string_view path, Page page) {
    const auto serve = [page = std::move(page)](const httplib::Request& request, httplib::Response& response) {
        const WebAnswer answer = page({request.path, {request.params.begin(), request.params.end()}});
        if (answer.status != WebAnswer().status) response.status = answer.status;  // else the library serves ranges
        response.set_content(answer.body, answer.contentType);
    };
    m_server->Get(std::string(path), serve).Post(std::string(path), serve);
}

void WebServer::Start() {
    m_thread = std::jthread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::yield();  // until then, stop() does nothing
}

void WebServer::Stop() {
    if (!m_thread.joinable()) return;
    m_server->stop();
    m_thread.join();
}

}  // namespace qel::qelnet
