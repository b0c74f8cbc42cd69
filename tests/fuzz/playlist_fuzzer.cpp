/*
 * Parses arbitrary text as a playlist and traps if an entry comes out without a URL.
 */
#include "platform/media/playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    qel::media::IsPlaylist({data, size});
    for (const qel::media::PlaylistEntry& entry : qel::media::ParsePlaylist({data, size}).entries) {
        if (entry.urls.empty()) __builtin_trap();
    }
    return 0;
}
