/*
 * Takes ad reports from the web server, keeps those that decipher to something sensible and
 * refuses the rest with status 400. Receive() adds to m_reports and Reports() copies it, both
 * under m_mutex.
 */
#include "tools/qelnet/ad_tracker.h"

#include "common/cipher.h"
#include "platform/os/log.h"
#include "platform/os/text.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {
namespace {

// A report names its ad again inside the enciphered text, which a wrong key turns into noise.
bool IsGenuine(const AdReport& report) {
    // For ad 7 the text must hold "/7/". The cast keeps bytes from 0x80 up, which are negative
    // where char is signed, from counting as control characters.
    return report.text.find(fmt::format("/{}/", report.ad)) != std::string::npos &&
           std::ranges::none_of(report.text, [](char c) { return uint8_t(c) < ' '; });
}

}  // namespace

AdTracker::AdTracker(WebServer& web, const Options& options) : m_key(options.keys.adReport) {
    web.Add(kAdTrackPath, [this](const WebRequest& request) { return Receive(request); });
}

std::vector<AdReport> AdTracker::Reports() const {
    const std::scoped_lock lock(m_mutex);
    return m_reports;
}

WebAnswer AdTracker::Receive(const WebRequest& request) {
    AdReport report{.ad = ParseNumber<uint32_t>(request.Field("ad")).value_or(0),
                    .text = DecipherHex(m_key, request.Field("content"))};
    if (!IsGenuine(report)) return {.status = 400};

    Log("ad report: ad {}: {}", report.ad, report.text);
    const std::scoped_lock lock(m_mutex);
    m_reports.push_back(std::move(report));
    return {"OK", "text/plain"};
}

}  // namespace qel::qelnet
