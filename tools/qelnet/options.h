// How the stand-in operator is set up.
#pragma once

#include "platform/os/address.h"
#include "platform/os/clock.h"
#include "platform/os/deployment.h"

namespace qel::qelnet {

// Which start ads are offered. The special one, which channels without ads show too, comes with all but None.
enum class StartAds { All, Image, Html, Video, SpecialOnly, None };

enum class StreamFormat { Asf, RealMedia };

struct SourceOptions {
    size_t channels = 2;     // on air: none, the main one, or both peer-to-peer channels
    size_t viewerLimit = 8;  // of each source; the others are fed by their peers
    StreamFormat format = StreamFormat::Asf;
    // The rest is for the main channel.
    Path video;                         // looped in place of the test picture
    Path recording;                     // gets every stream header and block, as they are cut
    std::chrono::seconds adPeriod{0};   // between the cues of ad breaks; 0: none
    std::chrono::seconds adLength{30};  // 30 to 300, in steps of 30
};

struct Options {
    Path root;                               // the QEL_ROOT of the player that is set up to use this operator
    Ipv4Address address = kLoopbackAddress;  // where every service listens
    uint16_t webPort = 0;                    // 0: any free port
    uint16_t brokerPort = 3940;
    Milliseconds channelRefresh = 60s;
    Milliseconds clockOffset = 0ms;            // of the operator's clock from the machine's
    std::optional<Milliseconds> clockWrapsIn;  // or else: it starts this long before its 32 bits wrap
    StartAds startAds = StartAds::All;
    bool tcpOnly = false;  // no service answers over UDP, so every viewer uses TCP
    SourceOptions sources;
    Deployment::Keys keys;
};

}  // namespace qel::qelnet
