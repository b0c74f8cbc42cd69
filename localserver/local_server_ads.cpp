// Choosing ads from the database. Runs on the request worker.
#include "localserver/ad_pages.h"
#include "localserver/ad_selection.h"
#include "localserver/local_server.h"
#include "platform/os/log.h"
#include "platform/os/unicode.h"

namespace qel::localserver {
namespace {

ads::AdQuery QueryFor(const LocalServerRequest& request, uint32_t usageType) {
    ads::AdQuery query{.language = NarrowToWide(request.lang), .usageType = usageType, .appType = request.at};
    CollectNumberSet(request.gid, query.groups);
    return query;
}

}  // namespace

std::optional<uint32_t> CLocalServer::ChooseStartAd(const LocalServerRequest& request) {
    const auto offered = OfferedAds(QueryFor(request, ads::kUsageStart));
    if (!offered) return SpecialStartAd();
    const auto fid = SelectAds(*offered, request.cid, m_random);
    if (!fid) {
        Log("SelectAds failed");
        return SpecialStartAd();
    }
    CountPlay(*fid);
    return fid;
}

// Without ads, the whole break stays open.
AdBreakPlan CLocalServer::FillAdBreak(const LocalServerRequest& request) {
    ads::AdQuery query = QueryFor(request, ads::kUsageBreak);
    query.extension = NarrowToWide(kHtmlExtensionStart);  // the media player can't show a page
    query.extensionMode = ads::ExtensionMode::DoesNotBeginWith;
    const auto offered = OfferedAds(query);
    if (!offered) return {.openSeconds = request.dur};
    const auto plan = SelectAds(*offered, request.cid, request.dur, m_random);
    if (!plan) {
        Log("SelectAds failed");
        return {.openSeconds = request.dur};
    }
    for (const PlannedAd& ad : plan->ads) CountPlay(ad.fid);
    return *plan;
}

std::optional<std::vector<ads::AdRecord>> CLocalServer::OfferedAds(const ads::AdQuery& query) {
    std::vector<ads::AdRecord> offered;
    if (RetryWhileBusy([&] { return m_pDBOperator->GetAdList(query, offered); }) == 0) return offered;
    Log("m_pDBOperator->GetAdList failed");
    return std::nullopt;
}

std::optional<uint32_t> CLocalServer::SpecialStartAd() {
    uint32_t fid = 0;
    if (RetryWhileBusy([&] { return m_pDBOperator->GetSpecialStartAdId(fid, false); }) != 0) return std::nullopt;
    return fid;
}

std::optional<uint32_t> CLocalServer::SpecialBreakAd() {
    uint32_t fid = 0;
    if (RetryWhileBusy([&] { return m_pDBOperator->GetSpecialBreakAdId(fid, false); }) != 0) return std::nullopt;
    return fid;
}

std::optional<ads::AdRecord> CLocalServer::LoadAd(uint32_t fid) {
    ads::AdRecord ad;
    if (RetryWhileBusy([&] { return m_pDBOperator->LoadAd(fid, ad); }) != 0) return std::nullopt;
    return ad;
}

// A count that is lost only makes the ad a little likelier next time.
void CLocalServer::CountPlay(uint32_t fid) {
    RetryWhileBusy([&] { return m_pDBOperator->IncrementPlayedCount(fid); });
}

}  // namespace qel::localserver
