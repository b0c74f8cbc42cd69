#include "engine/sptime/service_exchange.h"

#include "engine/sio/tcp_sio.h"
#include "engine/sptime/service_messages.h"

namespace qel::engine {
namespace {

bool SendRequest(sio& service, const std::function<Bytes()>& buildRequest, std::stop_token stop) {
    for (int attempt = 0; attempt < kServiceAttempts && !stop.stop_requested(); ++attempt) {
        if (service.SendWhenWritable(buildRequest()) > 0) return true;
        if (service.IsConnected() == kSioFailed) break;
        service.Wait(kServicePause, stop);
    }
    return false;
}

std::optional<Bytes> ReceiveReply(sio& service, std::stop_token stop) {
    for (int attempt = 0; attempt < kServiceAttempts && !stop.stop_requested(); ++attempt) {
        Bytes reply;
        const int received = service.Receive(reply);
        if (received > 0) return reply;
        if (EndsConnection(received)) break;
        service.Wait(kServicePause, stop);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Bytes> AskService(std::string_view host, const std::function<Bytes()>& buildRequest, Clock& pace,
                                std::stop_token stop) {
    const auto address = stop.stop_requested() ? std::nullopt : ResolveHost(host);
    CTcpSio service(pace);
    if (!address || !service.Create() || service.Connect({*address, kServiceTcpPort}) != 0) return std::nullopt;
    return SendRequest(service, buildRequest, stop) ? ReceiveReply(service, stop) : std::nullopt;
}

}  // namespace qel::engine
