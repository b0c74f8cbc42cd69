/*
 * Assembles one HTTP request from pieces of any size. Feed() gathers bytes until the head's
 * closing empty line is there, parses the head in one go and then appends to the body up to the
 * declared length. The state leaves ReadingHead once and stays as it is afterwards, so HeadRead
 * doesn't mean that the body is complete.
 */
#include "platform/httpd/request.h"

#include <algorithm>
#include <utility>

#include "platform/os/text.h"

namespace qel::httpd {
namespace {

constexpr size_t kNotFound = std::string_view::npos;

// The length of the head with its closing empty line. Lines may end in CR LF or in a bare LF.
size_t FindHeadEnd(std::string_view text) {
    // kNotFound is the largest size_t, so std::min takes any hit over it, and the earlier of two
    // hits.
    size_t end = kNotFound;
    for (const std::string_view emptyLine : {"\n\r\n", "\n\n"}) {
        if (const size_t at = text.find(emptyLine); at != kNotFound) end = std::min(end, at + emptyLine.size());
    }
    return end;
}

Method ParseMethod(std::string_view name) {
    if (name == "GET") return Method::Get;
    return name == "POST" ? Method::Post : Method::Other;
}

}  // namespace

RequestParser::State RequestParser::Feed(std::string_view bytes) {
    if (m_state == State::HeadRead) AppendBody(bytes);
    if (m_state != State::ReadingHead) return m_state;

    m_head += bytes;
    // Only the first 16 KiB are searched, so an end beyond them is too late however the bytes were
    // cut into pieces.
    const size_t end = FindHeadEnd(std::string_view(m_head).substr(0, kMaxHeadSize));
    if (end == kNotFound && m_head.size() < kMaxHeadSize) return m_state;

    const std::string received = std::exchange(m_head, {});
    m_state = end == kNotFound ? State::HeadTooLarge : ParseHead(std::string_view(received).substr(0, end));
    // The piece that ends the head may already carry the start of the body.
    if (m_state == State::HeadRead) AppendBody(std::string_view(received).substr(end));
    return m_state;
}

RequestParser::State RequestParser::ParseHead(std::string_view head) {
    const size_t firstLineEnd = head.find('\n');
    if (!ParseRequestLine(Trim(head.substr(0, firstLineEnd)))) return State::Malformed;
    for (const std::string_view line : Split(Trim(head.substr(firstLineEnd)), '\n')) {
        if (!ParseHeader(line)) return State::Malformed;
    }
    return m_request.contentLength > kMaxBodySize ? State::BodyTooLarge : State::HeadRead;
}

bool RequestParser::ParseRequestLine(std::string_view line) {
    const auto words = Split(line, ' ');
    if (words.size() != 3 || !words[1].starts_with('/') || !words[2].starts_with("HTTP/1.")) return false;
    const std::string_view target = words[1];
    const size_t mark = target.find('?');
    m_request.method = ParseMethod(words[0]);
    // "/a?b=1" gives the path "/a" and the query "b=1". Without a mark, substr() takes the whole
    // target.
    m_request.path = target.substr(0, mark);
    if (mark != kNotFound) m_request.query = target.substr(mark + 1);
    return true;
}

bool RequestParser::ParseHeader(std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == kNotFound) return false;
    const std::string_view name = line.substr(0, colon);
    if (EqualsNoCase(name, "Transfer-Encoding")) return false;  // a body must declare its length
    if (!EqualsNoCase(name, "Content-Length")) return true;

    const auto length = ParseNumber<size_t>(Trim(line.substr(colon + 1)));
    m_request.contentLength = length.value_or(0);
    return length.has_value();
}

void RequestParser::AppendBody(std::string_view bytes) {
    // The body never outgrows contentLength, so the subtraction can't wrap. With a length of 10
    // and 7 bytes present, a piece of 5 adds 3.
    m_request.body += bytes.substr(0, m_request.contentLength - m_request.body.size());
}

}  // namespace qel::httpd
