#include "platform/media/script_scanner.h"

// Where the stream is cut must make no difference.
extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    const qel::ByteView stream(data, size);
    qel::media::ScriptScanner scanner;
    auto found = scanner.Scan(stream.first(size / 2));
    std::ranges::copy(scanner.Scan(stream.subspan(size / 2)), std::back_inserter(found));
    if (found != qel::media::ScriptScanner().Scan(stream)) __builtin_trap();
    return 0;
}
