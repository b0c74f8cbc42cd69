/*
 * Parses arbitrary bytes as a bridge request and, if its action is an Invoke, formats an answer
 * out of the arguments that came with it.
 */
#include "platform/browser/bridge_protocol.h"
#include "platform/os/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    using namespace qel::browser;
    const auto request = ParseBridgeRequest(qel::AsText({data, size}));
    if (const auto* invoke = request ? std::get_if<BridgeRequest::Invoke>(&request->action) : nullptr) {
        FormatBridgeAnswer(qel::S_OK, invoke->parameters.arguments);
    }
    return 0;
}
