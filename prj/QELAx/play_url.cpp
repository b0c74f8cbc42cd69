/*
 * Sorts a URL into a channel number or a peer address, or refuses it with nullopt. An enciphered
 * address is deciphered, checked for its shape, and then goes through the same parser as a plain
 * one.
 */
#include "prj/QELAx/play_url.h"

#include "common/cipher.h"
#include "platform/os/hex.h"
#include "platform/os/text.h"

namespace qel::control {
namespace {

constexpr size_t kMaxUrlLength = 4096;
constexpr size_t kMaxNumberDigits = 6;
constexpr size_t kMaxAddressTail = 9;  // ".15.15.15"
constexpr size_t kNone = std::string_view::npos;

// The result is a view into `text`, which must outlive it.
std::optional<std::string_view> After(std::string_view text, std::string_view marker) {
    const size_t position = text.find(marker);
    if (position == kNone) return std::nullopt;
    return text.substr(position + marker.size());
}

std::string DecipherAddress(std::string_view hex, const CipherKey& key) {
    CEvpEncrypt cipher;
    Bytes plain;
    cipher.Init(kSystemCipher, key, CEvpEncrypt::Mode::Decrypt);
    // If this fails, `plain` stays empty, and the empty address is then refused by
    // EndsInStreamAddress().
    if (cipher.AppendData(HexToBytes(hex)) == 0) cipher.Finalize(plain);
    return std::string(AsText(plain).substr(0, AsText(plain).find('\0')));
}

// The cipher can't tell a wrong key from the right one; the shape of "/a.b.c.d" does.
bool EndsInStreamAddress(std::string_view address) {
    const size_t firstDot = address.find('.', address.find('/'));
    if (firstDot == kNone) return false;
    const std::string_view tail = address.substr(firstDot);
    const size_t lastPartLength = tail.size() - tail.rfind('.') - 1;
    return tail.size() <= kMaxAddressTail && std::ranges::count(tail, '.') == 3 &&
           (lastPartLength == 1 || lastPartLength == 2);
}

// "host:port/a.b.c.d", where a is the channel's id.
std::optional<PlayTarget> ParsePeerAddress(std::string_view address, bool fullAddress) {
    const auto stream = After(After(address, ":").value_or(""), "/");
    if (!stream) return std::nullopt;
    const auto id = ParseNumber<int32_t>(stream->substr(0, stream->find_first_not_of("0123456789")));
    if (!id || *id <= 0) return std::nullopt;
    return ChannelRequest{*id, fullAddress, std::string(kPeerScheme).append(address)};
}

std::optional<PlayTarget> ParseChannelNumber(std::string_view digits) {
    const auto number = ParseNumber<uint32_t>(digits);
    // The length is limited as well as the value: 999999 passes, while 0000042 has seven digits
    // and is refused.
    if (digits.size() > kMaxNumberDigits || !number || *number == 0) return std::nullopt;
    return ChannelNumber{*number};
}

}  // namespace

std::optional<PlayTarget> ParsePlayUrl(std::string_view url, const CipherKey& key) {
    if (url.size() > kMaxUrlLength) return std::nullopt;
    if (url.ends_with('/')) url.remove_suffix(1);

    if (const auto hex = After(url, "qel://A")) {
        const std::string address = DecipherAddress(*hex, key);
        return EndsInStreamAddress(address) ? ParsePeerAddress(address, true) : std::nullopt;
    }
    if (After(url, kPeerScheme)) return ParsePeerAddress(*After(url, "//"), false);
    if (const auto digits = After(url, "qel://")) return ParseChannelNumber(*digits);
    return std::nullopt;
}

}  // namespace qel::control
