// A real UPnP gateway on a home's router.
#pragma once

#include "tests/support/support.h"
#include "tools/netlab/netlab.h"

namespace qel::test {

// Returns when it answers searches. It writes its log to Root() / "gateway.log".
inline Process StartGateway(const netlab::Host& router) {
    router.Run(
        "nft 'table inet filter { chain miniupnpd {}; chain prerouting_miniupnpd {}; "
        "chain postrouting_miniupnpd {}; }'");
    const Path config = Root() / "gateway.conf";
    ReplaceFile(config,
                "ext_ifname=eth0\nlistening_ip=lan0\nhttp_port=5555\nenable_upnp=yes\nsecure_mode=yes\n"
                "uuid=00000000-0000-0000-0000-000000000001\next_ip=" +
                    router.Address().ToString() + "\n");
    Process gateway = router.Start({"miniupnpd", "-d", "-f", config, "-P", Root() / "gateway.pid"},
                                   {.logFile = Root() / "gateway.log"});
    EXPECT_TRUE(WaitUntil([&] { return !router.Run("ss -Hlun sport = 1900").empty(); }));
    return gateway;
}

}  // namespace qel::test
