/*
 * Parses arbitrary bytes as a download database and puts each file of an accepted one through
 * CheckAcceptedFile; a refused input ends the run normally.
 */
#include "platform/os/bytes.h"
#include "tests/fuzz/download_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    using namespace qel::ads;
    const auto database = ParseDatabaseXml(qel::AsText({data, size}), kFuzzBases);
    if (!database) return 0;
    for (const SavedList& list : database->lists) {
        for (const DownloadFileRecord& file : list.files) CheckAcceptedFile(file);
    }
    return 0;
}
