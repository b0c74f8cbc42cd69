// The directory's exchange with the locator.
#include <fmt/core.h>

#include "common/cipher.h"
#include "common/form_post.h"
#include "common/service_directory.h"
#include "common/xml.h"
#include "platform/os/own_files.h"
#include "platform/os/product.h"
#include "platform/os/text.h"

namespace qel {
namespace {

// The page stands still until the locator has answered.
constexpr HttpTimeouts kLocatorTimeouts{.connect = 3s, .stall = 5s, .total = 10s};

std::optional<ServiceAddressInfo> ReadConfiguredLocator(const Path& file) {
    CXmlDocument document;
    if (!document.Load(file) || !document.GetRoot()->AttributeIs(u"app", kAppName)) return std::nullopt;
    const CXmlElement* element = document.GetRoot()->Child(u"Locator");
    CServiceAddress locator;
    locator.name = "Locator Service";
    if (element == nullptr || !element->AttributeValue(u"url") || !locator.ParseXml(*element)) return std::nullopt;
    return locator;
}

}  // namespace

std::optional<std::string> CServiceDirectory::RequestLocation(std::stop_token stop) const {
    const std::string request = fmt::format(R"(<X_GET_SERVICE_LOCATION event="getServiceLocation" docver="2.0">)"
                                            R"(<APP name="{}" ver="{}"></APP></X_GET_SERVICE_LOCATION>)",
                                            kAppName, kAppVersion);
    return PostForm(m_locator.Url(), EncipherToHex(m_key, request), std::move(stop), kLocatorTimeouts);
}

int CServiceDirectory::ParseLocationResponse(std::string_view hex) {
    const std::string answer = DecipherHex(m_key, hex);
    CXmlDocument document;
    if (answer.find("<X_GET_SERVICE_LOCATION_RESPONSE") == std::string::npos ||
        document.LoadBuffer(answer) != CXmlDocument::Result::Loaded ||
        !document.GetRoot()->AttributeIs(u"result", "success")) {
        return -1;
    }
    for (const CXmlElement& child : document.GetRoot()->Children()) {
        if (child.IsNamed("LOCALE")) ParseLocale(child);
        if (child.IsNamed("SERVICE")) ParseService(child);
    }
    return int(answer.size());
}

void CServiceDirectory::ParseLocale(const CXmlElement& element) {
    if (const CXmlElement* country = element.Child(u"COUNTRY")) m_country = country->NarrowText();
}

void CServiceDirectory::ParseService(const CXmlElement& element) {
    const std::string name = element.NarrowAttribute(u"servicename").value_or("");
    const auto entry = m_entries.find(name);
    if (entry == m_entries.end()) return;
    if (const auto refresh = element.NarrowAttribute(u"refresh")) {
        entry->second.refresh = Milliseconds(LeadingInt(*refresh));
    }

    const CXmlElement* primary = element.Child(u"PRIMARY");
    if (primary == nullptr || primary->ChildCount() == 0) return;
    ParseServer(*primary->ChildAt(0), name, ServerRole::Primary);
    if (const CXmlElement* secondaries = element.Child(u"SECONDARY")) {
        for (const CXmlElement& server : secondaries->Children()) ParseServer(server, name, ServerRole::Secondary);
    }
}

void CServiceDirectory::ParseServer(const CXmlElement& element, const std::string& name, ServerRole role) {
    const std::shared_ptr<CServiceAddress> record =
        name == service::kChannel ? std::make_shared<ChannelServiceRecord>() : std::make_shared<CServiceAddress>();
    record->name = name;
    if (record->ParseXml(element)) AddRecord(record, role);
}

bool LoadServiceLocation(CServiceDirectory& directory, const Deployment& deployment, const Path& configFolder,
                         std::stop_token stop) {
    directory.Init(deployment, ReadConfiguredLocator(configFolder / kConfigFileName));
    const auto answer = directory.RequestLocation(std::move(stop));
    return answer && directory.ParseLocationResponse(*answer) > 0;
}

}  // namespace qel
