// Learns from the address service how this computer is reached from outside. It runs on the thread that starts the
// engine, and its sockets live only during a call.
#pragma once

#include "engine/sptime/time_sync.h"
#include "platform/os/random.h"

namespace qel::engine {

inline constexpr int kErrNoAddressDetected = -101;

// What the control is told about a start that failed, or went without UDP.
inline constexpr int kErrorNoUdp = -49;
inline constexpr int kErrorNoAddressService = -50;
inline constexpr int kErrorNoTimeService = -51;

struct AddressInfo {
    std::string localAddress = "0.0.0.0";  // where listeners bind; "0.0.0.0" is replaced by the internal address
    LinkType linkType = LinkType::Unknown;
    Ipv4Address external;
    Ipv4Address internal;
    int error = 0;  // the last of the three above that happened
};

struct DetectionContext {
    const Deployment::Engine& settings;
    std::stop_token stop;
    Clock& pace = SystemClock();  // what the waits for a TCP answer sleep on
    RandomSource random = SystemRandom;
};

// Detects the address type, then synchronises the clock. 0, kErrNoAddressDetected, or the failure of sptime_sync.
int rovovorad_init(AddressInfo& info, TimeSync& time, const DetectionContext& context);

// Both give 0 or -1.
int rovovorad_detect_udp(AddressInfo& info, const DetectionContext& context);
int rovovorad_detect_tcp(AddressInfo& info, const DetectionContext& context);

}  // namespace qel::engine
