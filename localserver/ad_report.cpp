#include "localserver/ad_report.h"

#include <fmt/core.h>

#include "common/cipher.h"
#include "platform/os/hex.h"
#include "platform/os/local_time.h"
#include "platform/os/text.h"

namespace qel::localserver {
namespace {

std::string FormatLocalTime(std::chrono::seconds now) {
    const std::tm local = LocalTime(now);
    const auto zone = std::chrono::duration_cast<std::chrono::hours>(StandardZoneOffset(now));
    return fmt::format("{:02}-{:02} {:02}:{:02} {:+}", local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       zone.count());
}

}  // namespace

std::optional<std::string> BuildAdReportUrl(const AdReportItem& item, const CipherKey& key, std::chrono::seconds now) {
    const auto tokens = Split(item.text, '/');
    if (tokens.empty()) return std::nullopt;
    const std::string text = fmt::format("{}/{}/{}/{}", item.text, FormatLocalTime(now), item.fid, tokens.front());

    CEvpEncrypt cipher;
    Bytes enciphered;
    if (cipher.Init(kSystemCipher, key, CEvpEncrypt::Mode::Encrypt) < 0 || cipher.AppendData(AsBytes(text)) < 0 ||
        cipher.Finalize(enciphered) < 0) {
        return std::nullopt;
    }
    return fmt::format("{}?ad={}&content={}", item.target, item.fid, BytesToLowerHex(enciphered));
}

}  // namespace qel::localserver
