// The catalogue's stores without their worker, the service's answers as text, and the events and the tree as text.
#pragma once

#include <gmock/gmock.h>

#include "channels/channel_updater.h"
#include "tests/support/support.h"

namespace qel::channels {

// Writes each event as its name, its w, and the id of what it carries where w is something else: "joined 10/1".
class EventLog : public IUpdateListener {
public:
    int OnEvent(uint32_t code, int32_t w, const std::any& l) override;
    bool IsInterested(uint32_t /*code*/) const override { return true; }

    // The events since the last call, with commas between them.
    std::string Take();

private:
    std::mutex m_mutex;
    std::string m_text;
};

// A peer-to-peer channel whose number is its id, unless `more` brings a NUM.
std::string Ch(uint32_t id, std::string_view more = "");
std::string ListAnswer(std::string_view type, std::string_view version, std::string_view content);
std::string SubscriptionsAnswer(std::initializer_list<uint32_t> ids);
std::string PeerServicesAnswer(std::string_view content);
std::string PeerService(uint32_t ip, uint32_t port);

std::string AsUtf16Le(std::u16string_view text);
CXmlDocument Parsed(std::string_view text);

struct Catalogue {
    Catalogue() { notifier.AddListener(events); }

    ListResult Apply(const CXmlDocument& list);
    // Each with a later version than the last.
    ListResult Full(std::string_view content) { return ApplyNext("full", content); }
    ListResult Increment(std::string_view content) { return ApplyNext("increment", content); }
    ListResult ApplyNext(std::string_view type, std::string_view content);

    // The channels below id 10, then each group as (id name members... subgroups...): "1 2 (10 News 1 (11 Local 2))".
    // It also checks that channels and groups agree about who is where.
    std::string Tree() const;

    EventLog events;
    CUpdateNotifier notifier;
    CStaticUpdate store{notifier};
    CDynamicUpdate live{notifier};
    CSubscribeUpdate subscriptions;
    ListState state;
    bool signedIn = false;
    int lastVersion = 3000;
};

}  // namespace qel::channels
