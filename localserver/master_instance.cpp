#include "localserver/master_instance.h"

#include "localserver/local_server.h"

namespace qel::localserver {

void MasterInstanceThread(CInstanceManager& instances, const std::function<void()>& startUpdateCycle,
                          const Path& dataFolder, const Deployment& deployment, std::stop_token stop) {
    instances.Elect(kElectionName, stop);  // after a failed election the ads are still kept up to date
    if (stop.stop_requested()) return;
    if (startUpdateCycle) startUpdateCycle();

    const uint16_t port = instances.GetPort(stop);
    if (port == 0) return;
    CLocalServer server(port, dataFolder, deployment);
    server.Start();
    while (SystemClock().Sleep(1h, stop)) {
    }
}

}  // namespace qel::localserver
