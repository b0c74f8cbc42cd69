#include "platform/os/hex.h"

#include <charconv>

#include "platform/os/text.h"

namespace qel {

std::string BytesToHex(ByteView bytes) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::byte byte : bytes) {
        text += kDigits[size_t(byte) >> 4];
        text += kDigits[size_t(byte) & 0xF];
    }
    return text;
}

std::string BytesToLowerHex(ByteView bytes) {
    return ToLower(BytesToHex(bytes));
}

Bytes HexToBytes(std::string_view text) {
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (; text.size() >= 2; text.remove_prefix(2)) {
        uint8_t value = 0;
        const char* const end = text.data() + 2;
        if (std::from_chars(text.data(), end, value, 16).ptr != end) break;
        bytes.push_back(std::byte{value});
    }
    return bytes;
}

}  // namespace qel
