/*
 * Applies arbitrary bytes as a channel list on top of the seeded stores, then checks that lookups
 * by number and by id agree.
 */
#include <cstdlib>

#include "tests/fuzz/channel_stores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    using namespace qel::channels;
    ChannelStores stores;
    stores.ApplyList(qel::AsText({data, size}));
    for (uint32_t number = 0; number < 10; ++number) {
        const ChannelRef channel = stores.store.GetChannelByNum(number);
        // Channels may share a number, as two of the seeded ones share 2, but the one found must
        // carry the number asked for.
        if (channel && (channel->number != number || stores.store.GetChannel(channel->id) != channel)) std::abort();
    }

    // Whatever the answer built, a list that names nothing must take apart again.
    stores.state = {};
    stores.ApplyList(R"(<X_GET_CHANNEL_LIST_RESPONSE result="success" docver="3.0" type="full" version="2008"><X/>)"
                     R"(</X_GET_CHANNEL_LIST_RESPONSE>)");
    if (!stores.store.FindGroup(kRootGroup)->children.IsEmpty()) std::abort();
    return 0;
}
