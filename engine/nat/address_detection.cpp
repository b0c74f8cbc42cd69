#include "engine/nat/address_detection.h"

#include "engine/rudp/stream_sio.h"
#include "engine/sptime/service_exchange.h"
#include "platform/os/adapters.h"
#include "platform/os/log.h"

namespace qel::engine {
namespace {

constexpr uint16_t kFirstProbePort = 29'139;
constexpr uint32_t kProbePortCount = 10'000;
constexpr int kBindAttempts = 10;
constexpr size_t kProbeRecords = 4;
constexpr uint16_t kRouteProbePort = 30'629;

// Where a datagram to the outside would come from; none is sent. All zero without a route.
Endpoint OutwardEndpoint(const Deployment::Engine& settings) {
    return LocalEndpointTowards({settings.routeProbe, kRouteProbePort}).value_or(Endpoint{});
}

Ipv4Address InternalAddress(const AddressInfo& info, const Deployment::Engine& settings) {
    const Ipv4Address named = ResolveHost(info.localAddress).value_or(kAnyAddress);
    return named.IsAny() ? OutwardEndpoint(settings).address : named;
}

// Gives the port.
std::optional<uint16_t> OpenProbeHost(sio_udp_host& holder, Ipv4Address address, const RandomSource& random) {
    for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
        const auto port = uint16_t(kFirstProbePort + random() % kProbePortCount);
        if (sio_create_host(holder, {address, port}, kProbeRecords) == 0) return port;
    }
    return std::nullopt;
}

// Where each of the service's two ports saw us come from.
struct Sightings {
    std::optional<Endpoint> first;
    std::optional<Endpoint> second;
};

Sightings Probe(sio_udp_host& holder, Ipv4Address service, std::stop_token stop) {
    CRudpStreamSio first(holder);
    CRudpStreamSio second(holder);
    first.Create();
    second.Create();
    first.Connect({service, kAddressServiceUdpPorts[0]});
    second.Connect({service, kAddressServiceUdpPorts[1]});

    int firstState = 0;
    int secondState = 0;
    for (int attempt = 0; attempt < kServiceAttempts && !stop.stop_requested(); ++attempt) {
        firstState = first.IsConnected();
        secondState = second.IsConnected();
        if (firstState != 0 && secondState != 0) break;
        first.Wait(kServicePause, stop);
    }
    Log("ret1={} ret2={}\n", firstState, secondState);
    return {firstState > 0 ? first.GetMappedName() : std::nullopt,
            secondState > 0 ? second.GetMappedName() : std::nullopt};
}

LinkType Classify(Ipv4Address internal, Endpoint first, Endpoint second) {
    if (first.address == internal) return LinkType::UdpPublic;
    return first.port == second.port ? LinkType::UdpStablePort : LinkType::UdpVaryingPort;
}

}  // namespace

int rovovorad_detect_udp(AddressInfo& info, const DetectionContext& context) {
    info.linkType = LinkType::Unknown;
    info.internal = InternalAddress(info, context.settings);
    sio_udp_host holder;
    const auto localPort = OpenProbeHost(holder, info.internal, context.random);
    if (!localPort) return -1;

    for (const std::string& host : context.settings.addressServers) {
        const auto service = context.stop.stop_requested() ? std::nullopt : ResolveHost(host);
        if (!service) continue;
        const auto [first, second] = Probe(holder, *service, context.stop);
        if (!first && !second) continue;
        info.external = (first ? first : second)->address;
        info.linkType = LinkType::UdpStablePort;  // a guess, until some server answers on both ports
        if (first && second) {
            info.linkType = Classify(info.internal, *first, *second);
            Log("ipExternal:{:x}  Internal:{:x}  portLocal:{}    portExternal1:{}    External2:{}  linkType:{:x}\n",
                info.external.value, info.internal.value, *localPort, first->port, second->port,
                uint32_t(info.linkType));
            return 0;
        }
    }
    if (info.linkType == LinkType::Unknown) return -1;
    Log("LinkType(guess):{:x}\n", uint32_t(info.linkType));
    return 0;
}

int rovovorad_detect_tcp(AddressInfo& info, const DetectionContext& context) {
    const auto buildRequest = [&] {
        return BuildAddressMessage(context.settings.clientId, {.internal = OutwardEndpoint(context.settings)});
    };
    for (const std::string& host : context.settings.addressServers) {
        const auto answer = AskService(host, buildRequest, context.pace, context.stop);
        const auto reply = answer ? ParseAddressMessage(*answer) : std::nullopt;
        if (!reply) continue;
        info.external = reply->external.address;
        info.internal = reply->internal.address;
        Log("ipExteran={:x}:  ipInternal={:x}\n", info.external.value, info.internal.value);
        info.linkType = info.external == info.internal ? LinkType::TcpPublic : LinkType::TcpTranslated;
        Log("linkType={:x}\n", uint32_t(info.linkType));
        return 0;
    }
    return -1;
}

int rovovorad_init(AddressInfo& info, TimeSync& time, const DetectionContext& context) {
    if (rovovorad_detect_udp(info, context) != 0) {
        info.error = kErrorNoUdp;
        if (rovovorad_detect_tcp(info, context) != 0) {
            Log("RovOvorad Service not available\n");
            info.error = kErrorNoAddressService;
            return kErrNoAddressDetected;
        }
    }
    if (info.localAddress == kAnyAddress.ToString()) info.localAddress = info.internal.ToString();

    const int synchronised = time.sptime_sync(info.linkType, true, context.stop);
    if (synchronised < 0) info.error = kErrorNoTimeService;
    return synchronised;
}

}  // namespace qel::engine
