// The start-ad answer, the ASX playlists and their links. Pure functions. Every text of a request is percent-encoded on
// its way in, so that none can end an attribute or add a key.
#pragma once

#include <vector>

#include "localserver/request.h"

namespace qel::localserver {

struct BreakEntry {
    uint32_t fid = 0;
    uint32_t seq = 0;
    uint16_t seconds = 0;
};

// The address of an ad's file, with the request's rpt and loc.
std::string BuildAdFileLink(uint16_t serverPort, uint32_t fid, uint32_t seq, const LocalServerRequest& request);

// Tells the control how long the start ad lasts and where its page is.
std::string BuildPreload(uint16_t serverPort, uint32_t fid, uint32_t seq, uint32_t seconds);

// The live stream and, for a channel with ad breaks, one event for each length that a break can have.
std::string BuildMainAsx(uint16_t serverPort, const LocalServerRequest& request);

std::string BuildEventAsx(uint16_t serverPort, const std::vector<BreakEntry>& entries,
                          const LocalServerRequest& request);

}  // namespace qel::localserver
