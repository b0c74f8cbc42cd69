// One HTTP request, put together from the bytes of a connection. No socket is involved.
#pragma once

#include <string>
#include <string_view>

namespace qel::httpd {

inline constexpr size_t kMaxHeadSize = 16 * 1024;
inline constexpr size_t kMaxBodySize = 64 * 1024;

enum class Method { Get = 0, Post = 1, Other };

struct Request {
    Method method = Method::Other;
    std::string path;
    std::string query;  // as sent, without the "?"
    size_t contentLength = 0;
    std::string body;  // what has come of it so far

    bool HasWholeBody() const { return body.size() == contentLength; }
};

class RequestParser {
public:
    enum class State { ReadingHead, HeadRead, Malformed, HeadTooLarge, BodyTooLarge };

    // Takes the next bytes. Whatever follows the body or a fault is dropped.
    State Feed(std::string_view bytes);

    // Meaningful in the state HeadRead.
    const Request& Get() const { return m_request; }

private:
    State ParseHead(std::string_view head);
    bool ParseRequestLine(std::string_view line);
    bool ParseHeader(std::string_view line);
    void AppendBody(std::string_view bytes);

    State m_state = State::ReadingHead;
    std::string m_head;
    Request m_request;
};

}  // namespace qel::httpd
