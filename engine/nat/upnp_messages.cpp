#include "engine/nat/upnp_messages.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/os/text.h"

namespace qel::engine::upnp {
namespace {

constexpr size_t kLongestField = 1023;
constexpr int kNoSuchEntry = 714;
constexpr int kInvalidArguments = 402;  // what some gateways say for the same

// The text of the first such element; `text` is left behind it.
std::optional<std::string_view> TakeElement(std::string_view& text, std::string_view name) {
    const std::string open = fmt::format("<{}>", name);
    const size_t start = text.find(open);
    const size_t end = text.find(fmt::format("</{}>", name), start);
    if (end == text.npos) return std::nullopt;
    const std::string_view content = text.substr(0, end).substr(start + open.size());
    text.remove_prefix(end);
    return Trim(content);
}

std::optional<std::string_view> Element(std::string_view text, std::string_view name) {
    return TakeElement(text, name);
}

// These texts go into our requests, where a blank, a line end or a quote would change what is asked.
bool IsSafeToRepeat(std::string_view text) {
    return text.size() <= kLongestField &&
           std::ranges::all_of(text, [](char c) { return c > ' ' && c != '"' && c != '<'; });
}

std::optional<Service> ParseService(std::string_view text) {
    const auto type = Element(text, "serviceType");
    const auto description = Element(text, "SCPDURL");
    const auto control = Element(text, "controlURL");
    if (!type || !description || !control || !Element(text, "eventSubURL")) return std::nullopt;
    if (!IsSafeToRepeat(*type) || !IsSafeToRepeat(*description) || !IsSafeToRepeat(*control)) return std::nullopt;
    return Service{std::string(*type), std::string(*description), std::string(*control)};
}

std::optional<Location> ParseLocation(std::string_view url) {
    const size_t slashes = url.find("//");
    if (slashes == url.npos) return std::nullopt;
    url.remove_prefix(slashes + 2);
    const size_t path = url.find('/');
    const auto gateway = Endpoint::Parse(url.substr(0, path));
    if (path == url.npos || !gateway || !IsSafeToRepeat(url)) return std::nullopt;
    return Location{*gateway, std::string(url.substr(path))};
}

// A path with exactly one leading slash; a whole URL stays as it is.
std::string RequestTarget(std::string_view path) {
    if (path.starts_with("http://")) return std::string(path);
    while (path.starts_with('/')) path.remove_prefix(1);
    return fmt::format("/{}", path);
}

}  // namespace

std::string BuildSearch(std::string_view target) {
    return fmt::format(
        "M-SEARCH * HTTP/1.1\r\n"
        "HOST: 239.255.255.250:1900\r\n"
        "MAN: \"ssdp:discover\"\r\n"
        "MX: 5\r\n"
        "ST: {}\r\n\r\n",
        target);
}

std::string BuildGet(Endpoint gateway, std::string_view path) {
    return fmt::format("GET {} HTTP/1.1\r\nHOST: {}\r\nACCEPT-LANGUAGE: en\r\n\r\n", RequestTarget(path),
                       gateway.ToString());
}

std::string BuildAction(Endpoint gateway, const Service& service, std::string_view action,
                        const std::vector<Argument>& arguments) {
    std::string lines;
    for (const auto& [name, value] : arguments) lines += fmt::format("     <{0}>{1}</{0}>\r\n", name, value);
    const std::string body = fmt::format(
        "<?xml version=\"1.0\"?>\r\n"
        "<s:Envelope\r\n"
        "    xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"\r\n"
        "    s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
        "  <s:Body>\r\n"
        "    <u:{0} xmlns:u=\"{1}\">\r\n"
        "{2}"
        "    </u:{0}>\r\n"
        "  </s:Body>\r\n"
        "</s:Envelope>\r\n\r\n",
        action, service.type, lines);
    return fmt::format(
        "POST {} HTTP/1.1\r\n"
        "HOST: {}\r\n"
        "CONTENT-LENGTH: {}\r\n"
        "CONTENT-TYPE: text/xml; charset=\"utf-8\"\r\n"
        "SOAPACTION: \"{}#{}\"\r\n\r\n{}",
        RequestTarget(service.controlUrl), gateway.ToString(), body.size(), service.type, action, body);
}

bool IsOk(std::string_view answer) {
    return answer.substr(0, answer.find('\n')).find("OK") != answer.npos;
}

std::optional<Location> ParseSearchAnswer(std::string_view answer) {
    constexpr std::string_view kHeader = "LOCATION:";
    if (!IsOk(answer)) return std::nullopt;
    for (const std::string_view line : Split(answer, '\n')) {
        if (EqualsNoCase(line.substr(0, kHeader.size()), kHeader)) return ParseLocation(Trim(line));
    }
    return std::nullopt;
}

Description ParseDescription(std::string_view answer) {
    Description description;
    while (const auto element = TakeElement(answer, "service")) {
        auto service = ParseService(*element);
        description.damaged = !service;
        if (!service) break;
        description.services.push_back(std::move(*service));
    }
    return description;
}

std::optional<MappingEntry> ParseMappingEntry(std::string_view answer) {
    const auto port = Element(answer, "NewInternalPort");
    const auto client = Element(answer, "NewInternalClient");
    if (!IsOk(answer) || !port || !client) return std::nullopt;
    return MappingEntry{uint16_t(LeadingInt(*port)), std::string(*client)};
}

bool SaysNoSuchEntry(std::string_view answer) {
    const int error = LeadingInt(Element(answer, "errorCode").value_or(""));
    return error == kNoSuchEntry || error == kInvalidArguments;
}

}  // namespace qel::engine::upnp
