// Every answer of a gateway. None may add a line to the requests that repeat it.
#include "engine/nat/upnp_messages.h"
#include "platform/os/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    using namespace qel::engine::upnp;
    const std::string_view answer = qel::AsText({data, size});
    const auto lines = [](const std::string& request) { return std::ranges::count(request, '\n'); };
    if (const auto location = ParseSearchAnswer(answer)) {
        if (lines(BuildGet(location->gateway, location->path)) != lines(BuildGet({}, ""))) std::abort();
    }
    for (const Service& service : ParseDescription(answer).services) {
        if (lines(BuildAction({}, service, "", {})) != lines(BuildAction({}, {}, "", {}))) std::abort();
    }
    ParseMappingEntry(answer);
    SaysNoSuchEntry(answer);
    return 0;
}
