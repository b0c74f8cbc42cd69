/*
 * Parses arbitrary bytes as an ad info message and aborts if a record's externsion holds a slash
 * or a backslash.
 */
#include "ads/updater/ad_messages.h"
#include "platform/os/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    std::vector<qel::ads::AdRecord> ads;
    qel::ads::ParseADInfoMsg(qel::AsText({data, size}), ads);
    for (const auto& ad : ads) {
        if (ad.externsion.find_first_of(u"/\\") != std::u16string::npos) std::abort();
    }
    return 0;
}
