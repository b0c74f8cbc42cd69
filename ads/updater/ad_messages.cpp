#include "ads/updater/ad_messages.h"

#include "ads/downloads/base_folders.h"
#include "ads/downloads/time_text.h"
#include "platform/os/log.h"
#include "platform/os/product.h"
#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel::ads {
namespace {

constexpr std::string_view kVersionCaller = "CAdsUpdater::ParseADVersionMsg";
constexpr std::string_view kInfoCaller = "CAdsUpdater::ParseADInfoMsg";

void ReadVersions(const CXmlElement& root, AdVersionList& list) {
    for (const CXmlElement& child : root.Children()) {
        if (child.IsNamed("R") && child.Text()) list.interval = child.IntValue();
        const auto id = child.NarrowAttribute(u"ID");
        const auto version = child.NarrowAttribute(u"V");
        if (child.IsNamed("AD") && id && version) list.ads.emplace(NumberOf(*id), NumberOf(*version));
    }
}

std::u16string_view ChildText(const CXmlElement& element, std::string_view name) {
    const CXmlElement* child = FindChild(element, name);
    return child != nullptr ? child->Text().value_or(u"") : u"";
}

uint32_t ChildNumber(const CXmlElement& element, std::string_view name) {
    return NumberOf(WideToNarrow(ChildText(element, name)));
}

void ReadAdFacts(const CXmlElement& element, AdFacts& facts) {
    facts.adVersion = ChildNumber(element, "AV");
    facts.AppType = ChildNumber(element, "AT");
    facts.usageType = ChildNumber(element, "UT");
    facts.duration = ChildNumber(element, "DU");
    if (const CXmlElement* lifetime = FindChild(element, "L")) {
        facts.starttime = TimeAttribute(*lifetime, u"start").value_or(0);
        facts.endtime = TimeAttribute(*lifetime, u"end").value_or(0);
    }
    if (const CXmlElement* channels = FindChild(element, "CH")) facts.channels = channels->Text().value_or(u"*");
    CollectNumberSet(ChildText(element, "G"), facts.groups);
    ParseStringSet(ChildText(element, "LT"), facts.languages);
}

std::optional<AdRecord> ParseAd(const CXmlElement& element) {
    const auto id = element.NarrowAttribute(u"ID");
    if (!id) {
        Log("{} - Missing AD ID : mandatory field.", kInfoCaller);
        return std::nullopt;
    }
    AdRecord ad;
    ad.file_id = NumberOf(*id);
    const CXmlElement* urls = FindChild(element, "RL");
    if (urls == nullptr) {
        Log("{} - Missing Remote URL List for FileID({}) : mandatory field.", kInfoCaller, ad.file_id);
        return std::nullopt;
    }
    const std::string extension = ToLower(WideToNarrow(ChildText(element, "FT")));
    if (!extension.empty() && !IsPlainName(extension)) {
        Log("{} - Dropping FileID({}): unsafe extension '{}'.", kInfoCaller, ad.file_id, extension);
        return std::nullopt;
    }

    for (const CXmlElement& url : urls->Children()) {
        if (url.IsNamed("U") && url.Text()) ad.urls.emplace(*url.Text());
    }
    ad.fileVersion = ChildNumber(element, "FV");
    ad.fileSize = ChildNumber(element, "S");
    ad.externsion = NarrowToWide(extension);
    ad.checksum = ChildText(element, "C");
    ReadAdFacts(element, ad);
    return ad;
}

}  // namespace

std::string BuildADVersionRequest(uint32_t heldVersion, std::string_view country) {
    return fmt::format(R"(<X_GET_AD_VERSION_LIST docver="1.0" version="{}"><APP>{}</APP><APPVER>{}</APPVER>)"
                       "<LOCALE><COUNTRY>{}</COUNTRY></LOCALE></X_GET_AD_VERSION_LIST>",
                       FormatTimeString(heldVersion), kAppName, kAppVersion, XmlEscape(country));
}

AnswerError ParseADVersionMsg(std::string_view answer, AdVersionList& list) {
    CXmlDocument document;
    const AnswerError error =
        LoadResponse(document, answer, "X_GET_AD_VERSION_LIST_RESPONSE", kVersionCaller, "ad file version list");
    if (error != AnswerError::None) return error;
    const CXmlElement& root = *document.GetRoot();
    if (!root.AttributeValue(u"version")) return AnswerError::NoVersion;
    const auto version = TimeAttribute(root, u"version");
    if (!version) return AnswerError::BadVersion;

    if (!root.AttributeValue(u"type")) {
        Log("{} - AD version message type is EMPTY. New version is default.", kVersionCaller);
    }
    list = {.version = uint32_t(*version), .unchanged = root.AttributeIs(u"type", "UC")};
    if (list.unchanged) {
        Log("{} - AD version message type is UC(Unchanged).", kVersionCaller);
    } else {
        ReadVersions(root, list);
    }
    return AnswerError::None;
}

std::string BuildADInfoRequest(const AdVersions& wanted) {
    std::string ads;
    for (const auto& [id, version] : wanted) {
        ads += fmt::format(R"(<AD ID="{}" V="{}" />)", int32_t(id), int32_t(version));
    }
    return fmt::format(R"(<X_GET_AD_INFO_LIST docver="1.0" >{}</X_GET_AD_INFO_LIST>)", ads);
}

AnswerError ParseADInfoMsg(std::string_view answer, std::vector<AdRecord>& ads) {
    CXmlDocument document;
    const AnswerError error =
        LoadResponse(document, answer, "X_GET_AD_INFO_LIST_RESPONSE", kInfoCaller, "ad files info list");
    if (error != AnswerError::None) return error;
    for (const CXmlElement& child : document.GetRoot()->Children()) {
        if (!child.IsNamed("AD")) continue;
        if (auto ad = ParseAd(child)) ads.push_back(std::move(*ad));
    }
    return AnswerError::None;
}

}  // namespace qel::ads
