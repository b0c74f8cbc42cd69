// Small operations on narrow text. Case and white space are those of ASCII, whatever the locale.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string ToLower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view text);

// The pieces between the separators, without the empty ones.
std::vector<std::string_view> Split(std::string_view text, char separator);

// The lenient reading of a number: white space, a sign, then digits up to the first other character. Without digits
// it is 0; a number that is too large gives the nearest one that fits.
int32_t LeadingInt(std::string_view text);
int64_t LeadingInt64(std::string_view text);

// The strict reading: the whole text is one number that fits `T`.
template <typename T>
std::optional<T> ParseNumber(std::string_view text, int base = 10) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace qel
