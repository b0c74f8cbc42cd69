/*
 * Parses arbitrary bytes as an ad version message and builds both kinds of request from what the
 * parser left in the list.
 */
#include "ads/updater/ad_messages.h"
#include "platform/os/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    qel::ads::AdVersionList list;
    qel::ads::ParseADVersionMsg(qel::AsText({data, size}), list);
    qel::ads::BuildADVersionRequest(list.version, "US");
    qel::ads::BuildADInfoRequest(list.ads);
    return 0;
}
