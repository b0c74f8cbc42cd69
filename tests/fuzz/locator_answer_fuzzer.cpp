/*
 * Feeds arbitrary bytes to the service directory as a location answer, first as they are, then
 * enciphered with the service key, which spares the fuzzer finding valid cipher text.
 */
#include "common/cipher.h"
#include "common/service_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    const qel::Deployment deployment;
    const std::string_view input = qel::AsText({data, size});
    qel::CServiceDirectory directory;
    directory.Init(deployment, std::nullopt);
    directory.ParseLocationResponse(input);
    directory.ParseLocationResponse(qel::EncipherToHex(deployment.keys.service, input));
    directory.GetArray(qel::service::kChannel);
    return 0;
}
