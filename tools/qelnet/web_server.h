// The one web server on which all of the operator's pages live. Pages are added before Start(); their handlers then run
// on several threads at once, until Stop().
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "platform/os/address.h"

namespace httplib {
class Server;
}

namespace qel::qelnet {

struct WebRequest {
    std::string path;
    std::map<std::string, std::string> fields;  // of the query and the form, decoded

    std::string Field(const std::string& name) const;
};

struct WebAnswer {
    std::string body;
    std::string contentType = "text/xml";
    int status = 200;
};

class WebServer {
public:
    using Page = std::function<WebAnswer(const WebRequest&)>;

    // Throws when the port is taken.
    explicit WebServer(Endpoint local);
    ~WebServer();

    Endpoint Local() const { return m_local; }
    std::string Url(std::string_view path) const;

    // For GET and POST. The path is a regular expression.
    void Add(std::string_view path, Page page);
    void Start();
    void Stop();

private:
    std::unique_ptr<httplib::Server> m_server;
    Endpoint m_local;
    std::jthread m_thread;
};

}  // namespace qel::qelnet
