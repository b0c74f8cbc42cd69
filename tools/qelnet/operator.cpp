/*
 * Brings up the services in dependency order and takes them down again. Pages are added and the
 * player is set up while the web server is still idle; the broker gets its sources once they are
 * ready, and the web server starts last, so no page leads a player to a broker that isn't running.
 */
#include "tools/qelnet/operator.h"

#include "tools/qelnet/ad_service.h"
#include "tools/qelnet/download_service.h"
#include "tools/qelnet/lineup.h"
#include "tools/qelnet/locator.h"
#include "tools/qelnet/pages.h"
#include "tools/qelnet/player_setup.h"

namespace qel::qelnet {

Operator::Operator(const Options& options)
    : m_clock(options),
      m_networkServices(options.address, m_clock, options.tcpOnly),
      m_broker(options),
      m_web({options.address, options.webPort}),
      m_tracker(m_web, options),
      m_channels(m_web, options),
      m_streams(m_web, options) {
    StartSources(options);
    AddLocator(m_web, options);
    AddAdService(m_web, options);
    AddDownloadService(m_web);
    AddPages(m_web);
    WritePlayerSetup(options, m_web.Local());
    StartBroker();
    m_web.Start();
}

Operator::~Operator() {
    // Lifts the hold first, so that none is in force while the server stops. Members are destroyed
    // in reverse order, the page owners before m_web, hence the explicit Stop.
    m_streams.HoldStopNotices(false);
    m_web.Stop();  // before the services whose pages it runs
}

void Operator::StartSources(const Options& options) {
    for (const uint32_t channel : {kMainChannel, kAdFreeChannel}) {
        // A limit of 1 leaves just the main channel, and 0 none.
        if (m_sources.size() < options.sources.channels) m_sources.try_emplace(channel, options, channel, m_clock);
    }
}

void Operator::StartBroker() {
    for (auto& [channel, source] : m_sources) {
        source.WaitUntilReady();
        m_broker.AddSource(StreamIdOf(channel), source.Address());
    }
    m_broker.Start();
}

}  // namespace qel::qelnet
