/*
 * Answers a player's two questions, which ads there are and what each one holds, from XML that is
 * built once. The constructor publishes the ads' files, then prepares m_list for the first
 * question and an element per ad in m_info for the second. Requests only read these afterwards, so
 * they need no lock. OfferedAds() decides which ads take part.
 */
#include "tools/qelnet/ad_service.h"

#include <fmt/core.h>

#include <algorithm>

#include "ads/downloads/time_text.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {
namespace {

constexpr std::chrono::seconds kRequestInterval = 60s;

std::string InfoElement(const Ad& ad, const PublishedFile& file, int64_t version) {
    return fmt::format(R"(<AD ID="{0}"><RL><U>{1}</U></RL><UT>{2}</UT><AT>0</AT><FV>{3}</FV><AV>{3}</AV>)"
                       R"(<L start="2000-01-01 00:00:00" end="2099-12-31 23:59:59"/><DU>{4}</DU>)"
                       "<C>{5}</C><S>{6}</S><FT>{7}</FT><CH>{8}</CH><G>*</G><LT>*</LT></AD>",
                       ad.id, file.url, ad.usage, version, ad.card.duration.count(), file.checksum, file.size,
                       file.extension, kMainChannel);
}

// The ads stay the same for a whole run. Every version is the time of its start, so a player that remembers an earlier
// run fetches them anew.
class AdService {
public:
    // PublishCards() keeps the order of the cards, so files[i] belongs to offered[i].
    AdService(WebServer& web, const std::vector<Ad>& offered) {
        const int64_t version = SystemClock().WallSeconds().count();
        m_version = ads::FormatTimeString(version);
        std::vector<Card> cards(offered.size());
        std::ranges::transform(offered, cards.begin(), &Ad::card);
        const auto files = PublishCards(web, "/files/ads", cards);
        for (size_t i = 0; i < offered.size(); ++i) {
            m_list += fmt::format(R"(<AD ID="{}" V="{}"/>)", offered[i].id, version);
            m_info[offered[i].id] = InfoElement(offered[i], files[i], version);
        }
    }

    WebAnswer operator()(const WebRequest& request) const {
        const std::string text = request.Field("xmltext");
        // The space after the name matters: without it, a longer element name with the same
        // beginning would pass too.
        if (text.starts_with("<X_GET_AD_VERSION_LIST ")) return {VersionAnswer(text)};
        if (text.starts_with("<X_GET_AD_INFO_LIST ")) return {InfoAnswer(text)};
        return {.status = 400};
    }

private:
    std::string VersionAnswer(std::string_view request) const {
        // The version is looked for anywhere in the request. A player that sends back this run's
        // version gets "UC" and an empty list, any other gets "NEW" and the whole list.
        const bool unchanged = request.find(m_version) != std::string_view::npos;
        return fmt::format(R"(<X_GET_AD_VERSION_LIST_RESPONSE result="success" docver="1.0" version="{}" type="{}">)"
                           "<R>{}</R>{}</X_GET_AD_VERSION_LIST_RESPONSE>",
                           m_version, unchanged ? "UC" : "NEW", kRequestInterval.count(), unchanged ? "" : m_list);
    }

    std::string InfoAnswer(std::string_view request) const {
        std::string answer = R"(<X_GET_AD_INFO_LIST_RESPONSE result="success" docver="1.0">)";
        for (const auto& [id, element] : m_info) {
            // The closing quote keeps ad 1 from matching a request for ad 12. Unknown ids are
            // passed over, and the answer follows the order of the ids, not that of the request.
            if (request.find(fmt::format(R"(<AD ID="{}")", id)) != std::string_view::npos) answer += element;
        }
        return answer + "</X_GET_AD_INFO_LIST_RESPONSE>";
    }

    std::string m_version;
    std::string m_list;
    std::map<uint32_t, std::string> m_info;
};

}  // namespace

std::vector<Ad> OfferedAds(StartAds startAds) {
    std::vector<Ad> offered;
    const auto offer = [&](const Ad& ad, StartAds kind) {
        if (startAds == kind || startAds == StartAds::All) offered.push_back(ad);
    };
    offer(kImageStartAd, StartAds::Image);
    offer(kHtmlStartAd, StartAds::Html);
    offer(kVideoStartAd, StartAds::Video);
    // Image gives ads 1, 6, 4, 5 and 7; None gives just the break ads 4, 5 and 7.
    if (startAds != StartAds::None) offered.push_back(kSpecialStartAd);
    offered.insert(offered.end(), {kFirstBreakAd, kSecondBreakAd, kSpecialBreakAd});
    return offered;
}

void AddAdService(WebServer& web, const Options& options) {
    web.Add(kAdServicePath, AdService(web, OfferedAds(options.startAds)));
}

}  // namespace qel::qelnet
