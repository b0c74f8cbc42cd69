// The stand-in ad tracking page: it deciphers each report, prints it and keeps it. Any thread may read the reports.
#pragma once

#include <mutex>
#include <vector>

#include "tools/qelnet/options.h"
#include "tools/qelnet/web_server.h"

namespace qel::qelnet {

struct AdReport {
    uint32_t ad = 0;
    std::string text;  // deciphered

    bool operator==(const AdReport&) const = default;
};

class AdTracker {
public:
    // The web server must be stopped before this goes.
    AdTracker(WebServer& web, const Options& options);

    // In the order of their arrival.
    std::vector<AdReport> Reports() const;

private:
    WebAnswer Receive(const WebRequest& request);

    const CipherKey m_key;
    mutable std::mutex m_mutex;
    std::vector<AdReport> m_reports;
};

}  // namespace qel::qelnet
