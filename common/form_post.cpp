#include "common/form_post.h"

#include <fmt/core.h>

#include "platform/os/text.h"

namespace qel {

std::string UrlEncode(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        if (IsLetter(c) || IsDigit(c)) {
            encoded += c;
        } else {
            encoded += c == ' ' ? "+" : fmt::format("%{:02x}", uint8_t(c));
        }
    }
    return encoded;
}

std::optional<std::string> PostForm(const std::string& url, std::string_view xmlText, std::stop_token stop,
                                    HttpTimeouts timeouts, std::string_view userAgent, bool* noHandle) {
    CHttpClient client(timeouts);
    const bool ready = client.Init(nullptr, kAnswerKibibytes) != kHttpNoHandle;
    if (noHandle != nullptr) *noHandle = !ready;
    if (!ready) return std::nullopt;
    if (!userAgent.empty()) client.SetUserAgent(userAgent);
    client.SetPostFields("xmltext=" + UrlEncode(xmlText));
    if (client.Post(url, std::move(stop)) != 0) return std::nullopt;
    return std::string(client.Data());
}

}  // namespace qel
