// What a client asks of the local media server, read from a query. Pure functions.
#pragma once

#include <optional>

#include "localserver/query.h"

namespace qel::localserver {

enum class RequestType { GetStartAd = 1, StartAdPage = 2, MainPlaylist = 3, BreakPlaylist = 4, AdFile = 5 };

// The texts are decoded, and hold whatever the client sent.
struct LocalServerRequest {
    RequestType type{};
    uint32_t cid = 0;        // the channel
    uint16_t port = 0;       // the engine's player port
    uint16_t dur = 0;        // the break's length in seconds
    uint32_t fid = 0;        // the ad's file
    uint32_t seq = 0;        // the link's number
    uint32_t af = 0;         // the channel's ad flag
    uint32_t at = 0;         // the application type
    std::string gid = "*";   // the groups, as a number-set expression
    std::string lang = "*";  // the language of the ads
    std::string url;         // the stream's path on the player port
    std::string loc;         // host and path of the ad tracking page
    std::string rpt;         // the report text
};

// None when a key that the type requires is missing or empty, when the link's number is out of range, or when a text is
// too long. Only gid and lang are cut instead: gid at its last whole item, lang after its 15th byte.
std::optional<LocalServerRequest> ParseRequest(RequestType type, const QueryMap& query);

}  // namespace qel::localserver
