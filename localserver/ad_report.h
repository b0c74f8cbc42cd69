// The report that tells the operator's tracking page that an ad was shown. A pure function of the time and its zone.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/os/deployment.h"

namespace qel::localserver {

struct AdReportItem {
    uint32_t fid = 0;
    std::string target;  // the tracking page's URL
    std::string text;    // the request's rpt
};

// The URL whose GET is the report. None when the text holds nothing but slashes.
std::optional<std::string> BuildAdReportUrl(const AdReportItem& item, const CipherKey& key, std::chrono::seconds now);

}  // namespace qel::localserver
