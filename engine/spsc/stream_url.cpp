#include "engine/spsc/stream_url.h"

#include <algorithm>
#include <cstdlib>

#include "platform/os/text.h"

namespace qel::engine {
namespace {

constexpr size_t kNowhere = std::string_view::npos;
constexpr size_t kMaxIdLength = 512;

// Takes the text up to the separator off `text`, and the separator with it.
std::string_view TakeUntil(std::string_view& text, char separator) {
    const std::string_view piece = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
    return piece;
}

// Decimal, "0x" hexadecimal or "0" octal, as a 32-bit reader takes it: a number that is too large gives the largest id,
// not the low bits of its own, which would name another stream.
uint32_t ParseUnsignedId(std::string_view text) {
    const unsigned long long value = std::strtoull(std::string(text).c_str(), nullptr, 0);
    return uint32_t(std::min<unsigned long long>(value, UINT32_MAX));
}

// "a.b.c.d" are the id's hexadecimal digits, and in "a.b.c" the last is two of them.
uint32_t ParseStreamId(std::string_view text) {
    if (text.size() > kMaxIdLength) return 0;
    const auto dots = std::ranges::count(text, '.');
    if (dots == 0) return ParseUnsignedId(text);
    if (dots != 2 && dots != 3) return 0;

    const auto next = [&text] { return uint32_t(LeadingInt(TakeUntil(text, '.'))); };
    uint32_t id = next();
    id = id * 16 + next();
    if (dots == 2) return id * 256 + next();
    id = id * 16 + next();
    return id * 16 + next();
}

std::vector<uint32_t> ParseStreamIds(std::string_view path) {
    std::vector<uint32_t> ids;
    while (!path.empty() && ids.size() < StreamUrl::kMaxStreams) {
        const bool isLast = path.find('-') == kNowhere;
        if (isLast && !IsDigit(path.front())) break;
        ids.push_back(ParseStreamId(TakeUntil(path, '-')));
    }
    return ids;
}

}  // namespace

StreamUrl parse_play_url(std::string_view url) {
    TakeUntil(url, ':');
    if (!url.starts_with("//")) return {};
    url.remove_prefix(2);

    StreamUrl parsed;
    if (const size_t colon = url.find(':'); colon != kNowhere) {
        parsed.brokerHost = url.substr(0, colon);
        const std::string_view port = url.substr(colon + 1);
        parsed.brokerPort = !port.empty() && IsDigit(port.front()) ? uint16_t(LeadingInt(port)) : UINT16_MAX;
    } else {
        parsed.brokerHost = url.substr(0, url.find('/'));
    }
    TakeUntil(url, '/');
    parsed.streamIds = ParseStreamIds(url);
    return parsed;
}

}  // namespace qel::engine
