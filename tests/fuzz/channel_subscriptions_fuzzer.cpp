/*
 * Applies arbitrary bytes as a subscription answer to the seeded channel stores, then clears the
 * subscriptions from the same store.
 */
#include "tests/fuzz/channel_stores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    qel::channels::ChannelStores stores;
    qel::CXmlDocument answer;
    answer.LoadBuffer(qel::AsText({data, size}));
    stores.subscriptions.UpdateSubscribeInfo(answer, stores.store);
    stores.subscriptions.Clear(stores.store);
    return 0;
}
