#include "platform/os/deployment.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/os/folders.h"
#include "platform/os/hex.h"
#include "platform/os/ini_reader.h"
#include "platform/os/own_files.h"
#include "platform/os/text.h"

namespace qel {
namespace {

constexpr std::string_view kDefaultServiceKey = "7C2B90D4E81A3F65B0C7D2E9143A8F6C5D0E2B7A9C41F83E6D5B0A2C7E9F1D34";
constexpr size_t kMaxHostLength = 127;
constexpr size_t kMaxServers = 6;
constexpr size_t kClientIdLength = 8;

// A kind of value: how it is read, and what the error message calls it.
template <typename T>
struct Kind {
    std::optional<T> (*parse)(std::string_view);
    std::string_view description;
};

std::optional<std::string> TextIf(bool valid, std::string_view text) {
    return valid ? std::optional<std::string>(text) : std::nullopt;
}

bool IsHost(std::string_view text) {
    const auto allowed = [](char c) { return IsLetter(c) || IsDigit(c) || c == '.' || c == '-' || c == '_'; };
    return !text.empty() && text.size() <= kMaxHostLength && std::ranges::all_of(text, allowed);
}

std::optional<std::vector<std::string>> ParseHostList(std::string_view text) {
    std::vector<std::string> hosts;
    for (const std::string_view host : Split(text, ',')) hosts.emplace_back(Trim(host));
    if (hosts.empty() || hosts.size() > kMaxServers || !std::ranges::all_of(hosts, IsHost)) return std::nullopt;
    return hosts;
}

std::optional<std::string> ParsePage(std::string_view text) {
    return TextIf(text.starts_with("http://") || text.starts_with("https://"), text);
}

std::optional<std::string> ParseClientId(std::string_view text) {
    return TextIf(text.size() == kClientIdLength && std::ranges::all_of(text, IsDigit), text);
}

constexpr Kind<std::string> kHost{[](std::string_view text) { return TextIf(IsHost(text), text); }, "a host"};
constexpr Kind<std::string> kAnyText{[](std::string_view text) { return TextIf(true, text); }, "a text"};
constexpr Kind<std::string> kPage{ParsePage, "an http or https URL"};
constexpr Kind<std::string> kClientId{ParseClientId, "eight digits"};
constexpr Kind<std::vector<std::string>> kHostList{ParseHostList, "one to six hosts, separated by commas"};
constexpr Kind<CipherKey> kKey{HexToArray<32>, "64 hexadecimal digits"};
constexpr Kind<Ipv4Address> kAddress{Ipv4Address::Parse, "a dotted address"};
constexpr Kind<Endpoint> kEndpoint{Endpoint::Parse, "a dotted address, a colon and a port"};

// A `;` that opens a value or follows a blank begins a remark.
std::string_view WithoutRemark(std::string_view value) {
    if (value.starts_with(';')) return {};
    return Trim(value.substr(0, std::min(value.find(" ;"), value.find("\t;"))));
}

struct Section {
    template <typename T>
    void Read(std::string_view key, const Kind<T>& kind, T& field) const {
        const auto text = ini.Find(name, key);
        if (!text) return;
        auto value = kind.parse(WithoutRemark(*text));
        if (!value) {
            throw DeploymentError(fmt::format("{}: [{}] {} must be {}", file.native(), name, key, kind.description));
        }
        field = *std::move(value);
    }

    const CIniReader& ini;
    const Path& file;
    std::string_view name;
};

void ReadHosts(const Section& section, Deployment::Hosts& hosts) {
    section.Read("locator", kHost, hosts.locator);
    section.Read("user", kHost, hosts.user);
    section.Read("channel", kHost, hosts.channel);
    section.Read("peer", kHost, hosts.peer);
    section.Read("time", kHost, hosts.time);
    section.Read("stun", kHost, hosts.stun);
    section.Read("upgrade", kHost, hosts.upgrade);
    section.Read("message", kHost, hosts.message);
    section.Read("subscription", kHost, hosts.subscription);
    section.Read("pages", kHost, hosts.pages);
    section.Read("ad_track", kHost, hosts.adTrack);
    section.Read("stream", kHost, hosts.stream);
}

void ReadPages(const Section& section, Deployment::Pages& pages) {
    section.Read("home", kPage, pages.home);
    section.Read("flash_codebase", kPage, pages.flashCodebase);
}

void ReadKeys(const Section& section, Deployment::Keys& keys) {
    section.Read("service", kKey, keys.service);
    section.Read("stream_request", kKey, keys.streamRequest);
    section.Read("ad_report", kKey, keys.adReport);
}

void ReadEngine(const Section& section, Deployment::Engine& engine) {
    section.Read("time_servers", kHostList, engine.timeServers);
    section.Read("address_servers", kHostList, engine.addressServers);
    section.Read("client_id", kClientId, engine.clientId);
    section.Read("route_probe", kAddress, engine.routeProbe);
    section.Read("ssdp_address", kEndpoint, engine.ssdpAddress);
    section.Read("console_phrase", kAnyText, engine.consolePhrase);
}

}  // namespace

Deployment::Keys::Keys() : service(*HexToArray<32>(kDefaultServiceKey)), streamRequest(service), adReport(service) {}

Deployment ParseDeployment(const CIniReader& ini, const Path& file) {
    Deployment deployment;
    ReadHosts({ini, file, "hosts"}, deployment.hosts);
    ReadPages({ini, file, "pages"}, deployment.pages);
    ReadKeys({ini, file, "keys"}, deployment.keys);
    ReadEngine({ini, file, "engine"}, deployment.engine);
    return deployment;
}

Deployment LoadDeployment() {
    const auto named = EnvironmentVariable("QEL_DEPLOYMENT");
    const Path file = named ? Path(*named) : AppFolderIn(LocationPath(Location::CommonData)) / kDeploymentFileName;
    CIniReader ini;
    const int result = ini.LoadFile(file);
    if (result != 0 && (named || result != ENOENT)) throw DeploymentError(file.native() + " can't be read");
    return ParseDeployment(ini, file);
}

}  // namespace qel
