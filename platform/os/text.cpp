/*
 * Helpers on text passed as views: Trim() and Split() give views into the caller's text, which
 * must outlive them, and both integer readers share one 64-bit parse.
 */
#include "platform/os/text.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qel {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

std::string ToLower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), Lower);
    return lower;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, Lower, Lower);
}

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0; start < text.size();) {
        // Without another separator find() gives npos, which min() turns into the size, so the
        // last piece ends the loop.
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

int32_t LeadingInt(std::string_view text) {
    using Limits = std::numeric_limits<int32_t>;
    // Clamped from 64 bits, so "3000000000" gives 2147483647 instead of wrapping.
    return int32_t(std::clamp<int64_t>(LeadingInt64(text), Limits::min(), Limits::max()));
}

int64_t LeadingInt64(std::string_view text) {
    // strtoll() needs a terminated string, which a view doesn't promise.
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

}  // namespace qel
