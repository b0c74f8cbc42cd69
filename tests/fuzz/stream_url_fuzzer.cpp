/*
 * Feeds arbitrary bytes to the stream URL parser and ignores its result.
 */
#include "engine/spsc/stream_url.h"
#include "platform/os/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    qel::engine::parse_play_url(qel::AsText({data, size}));
    return 0;
}
