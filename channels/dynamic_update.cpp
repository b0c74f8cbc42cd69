#include "channels/dynamic_update.h"

#include "channels/static_update.h"
#include "platform/os/log.h"

namespace qel::channels {
namespace {

using LiveTable = std::map<uint32_t, ChannelLiveInfo>;

constexpr uint8_t kLiveAnswerType = 2;
constexpr size_t kUnusedHeaderBytes = 4;
constexpr size_t kRecordSize = 6;

// A type byte, a 24-bit total length, four unused bytes, and a record a channel.
std::optional<LiveTable> ParseLiveAnswer(ByteView answer) {
    ByteReader in(answer);
    const uint8_t type = in.U8();
    if (in.Ok() && type != kLiveAnswerType) {
        Log("CDynamicUpdate::UpdateDynamicInfo - answer type {} isn't correct.", type);
        return std::nullopt;
    }
    const size_t lengthHigh = in.U8();
    const size_t length = lengthHigh << 16 | in.U16();
    in.Skip(kUnusedHeaderBytes);
    if (!in.Ok() || length != answer.size()) return std::nullopt;

    LiveTable table;
    while (in.Remaining() >= kRecordSize) {
        const uint32_t id = ChannelStreamAddress{in.U32()}.ChannelId();
        table[id] = {.id = id, .quality = in.U8(), .status = in.U8()};
    }
    return table;
}

}  // namespace

LiveResult CDynamicUpdate::UpdateDynamicInfo(ByteView answer, CStaticUpdate& store) {
    const auto listed = ParseLiveAnswer(answer);
    if (!listed) return LiveResult::Refused;
    if (listed->empty()) return LiveResult::Applied;

    const LiveTable before = std::exchange(m_table, *listed);
    for (const auto& [id, last] : before) {
        const auto live = GetLiveInfo(id);
        if (!live) {
            m_notifier.Notify(UPDATE_LIVE_REMOVED, id, last);
        } else if (*live != last) {
            store.SetLiveState(*live);
        }
    }

    LiveResult result = LiveResult::Applied;
    for (const auto& [id, live] : m_table) {
        if (before.contains(id)) continue;
        store.SetLiveState(live);
        m_notifier.Notify(UPDATE_LIVE_ADDED, id, live);
        result = LiveResult::ChannelAppeared;
    }
    return result;
}

std::optional<ChannelLiveInfo> CDynamicUpdate::GetLiveInfo(uint32_t id) const {
    const auto entry = m_table.find(id);
    if (entry == m_table.end()) return std::nullopt;
    return entry->second;
}

}  // namespace qel::channels
