#include "tests/fuzz/channel_stores.h"

// Each half is an answer, so that the second meets a table.
extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    qel::channels::ChannelStores stores;
    const qel::ByteView input(data, size);
    stores.live.UpdateDynamicInfo(input.first(size / 2), stores.store);
    stores.live.UpdateDynamicInfo(input.subspan(size / 2), stores.store);
    return 0;
}
