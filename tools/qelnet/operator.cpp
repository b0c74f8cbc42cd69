#include "tools/qelnet/operator.h"

#include "tools/qelnet/ad_service.h"
#include "tools/qelnet/download_service.h"
#include "tools/qelnet/locator.h"
#include "tools/qelnet/player_setup.h"

namespace qel::qelnet {

Operator::Operator(const Options& options)
    : m_clock(options),
      m_networkServices(options.address, m_clock),
      m_web({options.address, options.webPort}),
      m_tracker(m_web, options),
      m_channels(m_web, options) {
    AddLocator(m_web, options);
    AddAdService(m_web, options);
    AddDownloadService(m_web);
    WritePlayerSetup(options, m_web.Local());
    m_web.Start();
}

Operator::~Operator() {
    m_web.Stop();  // before the services whose pages it runs
}

}  // namespace qel::qelnet
