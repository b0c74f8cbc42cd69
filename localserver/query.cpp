/*
 * Splits a query text into a map and converts values to and from percent-encoding. ParseQuery()
 * adds to the map it is given, so a caller can merge several texts, the later ones winning.
 */
#include "localserver/query.h"

#include "platform/os/hex.h"
#include "platform/os/text.h"

namespace qel::localserver {
namespace {

constexpr size_t kEscapeDigits = 2;

std::string DecodeQueryValue(std::string_view text) {
    std::string value;
    for (size_t i = 0; i < text.size(); ++i) {
        // An empty result means no usable escape, and the percent sign is then kept as it is. At
        // the end of the text, substr() gets a position equal to the size, which is allowed.
        const Bytes escaped = text[i] == '%' ? HexToBytes(text.substr(i + 1, kEscapeDigits)) : Bytes();
        if (escaped.empty()) {
            value += text[i] == '+' ? ' ' : text[i];
        } else {
            value += AsText(escaped);
            i += kEscapeDigits;
        }
    }
    return value;
}

bool NeedsEscape(char c) {
    constexpr std::string_view kSpecial = "\"'<>&#%+\x7f";
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control bytes.
    return uint8_t(c) <= ' ' || kSpecial.find(c) != std::string_view::npos;
}

}  // namespace

void ParseQuery(QueryMap& map, std::string_view text) {
    for (const std::string_view pair : Split(text, '&')) {
        // Only the first equals sign divides, so a=b=c gives a the value b=c. Without one the
        // whole pair is the name.
        const size_t equals = pair.find('=');
        const std::string_view value = equals == std::string_view::npos ? "" : pair.substr(equals + 1);
        map[std::string(pair.substr(0, equals))] = DecodeQueryValue(value);
    }
}

std::string EncodeQueryValue(std::string_view value) {
    std::string text;
    for (const char c : value) {
        if (NeedsEscape(c)) {
            text += '%' + BytesToHex(AsBytes({&c, 1}));
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace qel::localserver
