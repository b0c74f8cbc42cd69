#include "channels/subscribe_update.h"

#include "channels/answer_fields.h"
#include "channels/static_update.h"
#include "common/service_answer.h"
#include "platform/os/log.h"

namespace qel::channels {
namespace {

constexpr std::string_view kReader = "CSubscribeUpdate::UpdateSubscribeInfo";

std::optional<std::set<uint32_t>> ParseSubscriptions(const CXmlDocument& answer) {
    const CXmlElement* root = RootNamed(answer, "X_GET_SUBSCRIBED_CHANNELS_RESPONSE");
    if (root == nullptr || !CheckResult(*root, kReader) || !CheckDocver(*root, "2.0", kReader)) return std::nullopt;
    if (root->ChildCount() == 0) {
        Log("{} - node count error {}", kReader, root->ChildCount());
        return std::nullopt;
    }
    std::set<uint32_t> ids;
    for (const CXmlElement& element : root->Children()) {
        if (element.Name() != u"CH") continue;
        if (const auto address = ReadFchid(element)) ids.insert(address->ChannelId());
    }
    return ids;
}

}  // namespace

bool CSubscribeUpdate::UpdateSubscribeInfo(const CXmlDocument& answer, CStaticUpdate& store) {
    const auto listed = ParseSubscriptions(answer);
    if (!listed) return false;

    const std::set<uint32_t> before = std::exchange(m_ids, {});
    for (const uint32_t id : before) {
        if (!listed->contains(id)) store.SetLocked(id, true);
    }
    for (const uint32_t id : *listed) {
        // A channel that the store lacks is left out, so the next answer after its arrival unlocks it.
        if (before.contains(id) || store.SetLocked(id, false)) m_ids.insert(id);
    }
    return true;
}

void CSubscribeUpdate::Clear(CStaticUpdate& store) {
    m_ids.clear();
    store.LockSubscriptionChannels();
}

}  // namespace qel::channels
