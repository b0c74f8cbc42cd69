// The form post that carries every XML request to a service.
#pragma once

#include <optional>

#include "common/http_client.h"

namespace qel {

// Letters and digits stay, a space becomes `+`, every other byte `%xx`.
std::string UrlEncode(std::string_view text);

// Posts "xmltext=" and the encoded text. Gives the answer, whatever its HTTP status; none when the transfer failed, or
// when the library gave no transfer handle, which `noHandle` then tells.
std::optional<std::string> PostForm(const std::string& url, std::string_view xmlText, std::stop_token stop,
                                    HttpTimeouts timeouts = {}, std::string_view userAgent = kPlayerUserAgent,
                                    bool* noHandle = nullptr);

}  // namespace qel
