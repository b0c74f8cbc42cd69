// How the stand-in operator is set up.
#pragma once

#include "platform/os/address.h"
#include "platform/os/clock.h"
#include "platform/os/deployment.h"

namespace qel::qelnet {

// Which start ads are offered. The special one, which channels without ads show too, comes with all but None.
enum class StartAds { All, Image, Html, Video, SpecialOnly, None };

struct Options {
    Path root;                               // the QEL_ROOT of the player that is set up to use this operator
    Ipv4Address address = kLoopbackAddress;  // where every service listens
    uint16_t webPort = 0;                    // 0: any free port
    uint16_t brokerPort = 3940;
    Milliseconds channelRefresh = 60s;
    Milliseconds clockOffset = 0ms;            // of the operator's clock from the machine's
    std::optional<Milliseconds> clockWrapsIn;  // or else: it starts this long before its 32 bits wrap
    StartAds startAds = StartAds::All;
    Deployment::Keys keys;
};

}  // namespace qel::qelnet
