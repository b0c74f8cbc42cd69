// The 128-bit names of classes and interfaces.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::com {

struct GUID {
    uint64_t high = 0;
    uint64_t low = 0;

    // Hexadecimal digits of either case, grouped 8-4-4-4-12, with or without braces.
    static constexpr std::optional<GUID> Parse(std::string_view text) {
        constexpr std::string_view kShape = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
        constexpr std::string_view kDigits = "0123456789abcdef0123456789ABCDEF";
        if (text.starts_with('{') && text.ends_with('}')) text = text.substr(1, text.size() - 2);
        if (text.size() != kShape.size()) return std::nullopt;
        GUID guid;
        for (size_t i = 0; i < text.size(); ++i) {
            if (kShape[i] == '-' && text[i] == '-') continue;
            const size_t digit = kDigits.find(text[i]);
            if (kShape[i] == '-' || digit == std::string_view::npos) return std::nullopt;
            guid = {guid.high << 4 | guid.low >> 60, guid.low << 4 | digit % 16};
        }
        return guid;
    }

    // In braces and upper case, as the registry has it.
    std::string ToString() const;
    auto operator<=>(const GUID&) const = default;
};

using CLSID = GUID;
using IID = GUID;

// A malformed text doesn't compile.
consteval GUID Guid(std::string_view text) {
    return GUID::Parse(text).value();
}

// The id of an interface that is known only by its name: no page and no registry key ever spells it out.
// It is the 64-bit FNV-1a hash of the name, so that every module derives the same id.
consteval IID InterfaceId(std::string_view name) {
    constexpr uint64_t kOffsetBasis = 0xCBF29CE484222325;
    constexpr uint64_t kPrime = 0x100000001B3;
    uint64_t hash = kOffsetBasis;
    for (const char c : name) hash = (hash ^ uint8_t(c)) * kPrime;
    return {.low = hash};
}

}  // namespace qel::com
