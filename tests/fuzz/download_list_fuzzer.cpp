/*
 * Parses arbitrary bytes as a download list answer and holds each accepted entry, wrapped in a
 * record, to the rules of CheckAcceptedFile.
 */
#include "ads/downloads/file_list.h"
#include "platform/os/bytes.h"
#include "tests/fuzz/download_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    using namespace qel::ads;
    const auto list = ParseListResponse(qel::AsText({data, size}), kFuzzBases);
    if (!list) return 0;
    for (const DownloadFileEntry& file : list->files) CheckAcceptedFile({file});
    return 0;
}
