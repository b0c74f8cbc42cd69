// Replies of the time service and the address service.
#include "engine/sptime/time_sync.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    using namespace qel::engine;
    ParseAddressMessage({data, size});
    if (const auto reply = ParseTimeMessage({data, size})) {
        sptime clock;
        clock.sptime_set_target(AverageLead(std::array{ClockLead(*reply, 0), reply->replySent}));
        clock.sptime_now();
    }
    return 0;
}
