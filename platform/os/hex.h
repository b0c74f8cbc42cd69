// Bytes as hexadecimal text.
#pragma once

#include <optional>
#include <string>

#include "platform/os/bytes.h"

namespace qel {

std::string BytesToHex(ByteView bytes);
std::string BytesToLowerHex(ByteView bytes);

// Decodes pairs of digits in either case, up to the first pair that is none. A lone last digit is left over.
Bytes HexToBytes(std::string_view text);

// A key or an id: the text must be exactly `Size` pairs of digits.
template <size_t Size>
std::optional<std::array<std::byte, Size>> HexToArray(std::string_view text) {
    const Bytes bytes = HexToBytes(text);
    if (text.size() != 2 * Size || bytes.size() != Size) return std::nullopt;
    return ByteReader(bytes).Array<Size>();
}

}  // namespace qel
