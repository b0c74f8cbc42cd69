/*
 * Parses arbitrary bytes as a play URL, both raw and enciphered behind a fixed prefix, and then as
 * a preload request.
 */
#include "common/cipher.h"
#include "prj/QELAx/play_url.h"
#include "prj/QELAx/preload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    const std::string_view input = qel::AsText({data, size});
    const qel::CipherKey key{};
    qel::control::ParsePlayUrl(input, key);
    qel::control::ParsePlayUrl("qel://A" + qel::EncipherToHex(key, input), key);
    qel::control::ParsePreload(input);
    return 0;
}
