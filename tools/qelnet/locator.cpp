/*
 * Tells a player where each web service is, with every entry pointing at the one web server. The
 * answer is built and enciphered once, when the locator is added, and the same text goes to every
 * request that deciphers to a location request.
 */
#include "tools/qelnet/locator.h"

#include <fmt/core.h>

#include "common/cipher.h"
#include "common/service_directory.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {
namespace {

// Only the channel service gets a refresh time; the others are written with 0. The port attribute
// is present in each entry, even where the server attribute already holds the port.
std::string LocationAnswer(Endpoint web, Milliseconds channelRefresh) {
    const auto serviceAt = [&](std::string_view name, std::string_view server, std::string_view path,
                               Milliseconds refresh = 0ms) {
        return fmt::format(R"(<SERVICE servicename="{}" refresh="{}">)"
                           R"(<PRIMARY><SERVER server="{}" port="{}" url="{}"/></PRIMARY></SERVICE>)",
                           name, refresh.count(), server, web.port, path);
    };
    const std::string host = web.address.ToString();
    const std::string hostAndPort = web.ToString();  // for the services whose URLs the player builds without a port
    // One entry covers two pages, so its url is a list of named paths:
    // list:/list/all;live:/list/live.
    const std::string listPaths = fmt::format("list:{};live:{}", kChannelListPath, kLiveListPath);

    return R"(<X_GET_SERVICE_LOCATION_RESPONSE result="success"><LOCALE><COUNTRY>US</COUNTRY></LOCALE>)" +
           serviceAt(service::kChannel, host, listPaths, channelRefresh) +
           serviceAt(service::kDown, host, kDownloadServicePath) + serviceAt(service::kAd, host, kAdServicePath) +
           serviceAt(service::kAdTrack, hostAndPort, kAdTrackPath) +
           serviceAt(service::kMessage, hostAndPort, kMessagePath) +
           serviceAt(service::kStreamChannel, hostAndPort, kStreamsPath) +
           serviceAt(service::kStreamChannelStop, hostAndPort, kStreamStopPath) + "</X_GET_SERVICE_LOCATION_RESPONSE>";
}

}  // namespace

void AddLocator(WebServer& web, const Options& options) {
    const CipherKey key = options.keys.service;
    // Needs the web server's real port, so the server must know its local endpoint by now, though
    // it hasn't started serving.
    const std::string answer = EncipherToHex(key, LocationAnswer(web.Local(), options.channelRefresh));
    // Key and answer are captured by value, so the handler doesn't depend on the options living
    // on.
    web.Add(kLocatorPath, [key, answer](const WebRequest& request) {
        // Text enciphered with another key doesn't decipher to this opening, so it ends in status
        // 400 like any other request.
        const bool understood = DecipherHex(key, request.Field("xmltext")).starts_with("<X_GET_SERVICE_LOCATION ");
        return understood ? WebAnswer{answer, "text/plain"} : WebAnswer{.status = 400};
    });
}

}  // namespace qel::qelnet
