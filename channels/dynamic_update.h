// The live table: quality and status of each channel that the service reports as live. It belongs to the worker.
#pragma once

#include <map>
#include <optional>

#include "channels/channel_info.h"
#include "channels/update_notifier.h"
#include "platform/os/bytes.h"

namespace qel::channels {

class CStaticUpdate;

enum class LiveResult { Refused, Applied, ChannelAppeared };

class CDynamicUpdate {
public:
    explicit CDynamicUpdate(const CUpdateNotifier& notifier) : m_notifier(notifier) {}

    // The store's records follow the table, and keep their last values when their channel leaves it.
    LiveResult UpdateDynamicInfo(ByteView answer, CStaticUpdate& store);
    std::optional<ChannelLiveInfo> GetLiveInfo(uint32_t id) const;

private:
    const CUpdateNotifier& m_notifier;
    std::map<uint32_t, ChannelLiveInfo> m_table;
};

}  // namespace qel::channels
