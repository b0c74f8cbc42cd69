// The two exchanges with the ad service: which ads there are, and everything about some of them.
#pragma once

#include <map>

#include "ads/database/ad_record.h"
#include "ads/downloads/xml_reading.h"

namespace qel::ads {

using AdVersions = std::map<uint32_t, uint32_t>;  // adVersion by file_id

struct AdVersionList {
    uint32_t version = 0;             // seconds since 1970
    bool unchanged = false;           // then the rest is empty
    std::optional<int32_t> interval;  // seconds until the next request
    AdVersions ads;
};

std::string BuildADVersionRequest(uint32_t heldVersion, std::string_view country);
AnswerError ParseADVersionMsg(std::string_view answer, AdVersionList& list);

// Each ad is named with the version that is held of it, or 0.
std::string BuildADInfoRequest(const AdVersions& wanted);
// Faulty and unsafe ads are logged and left out.
AnswerError ParseADInfoMsg(std::string_view answer, std::vector<AdRecord>& ads);

}  // namespace qel::ads
