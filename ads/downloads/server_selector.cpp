#include "ads/downloads/server_selector.h"

#include "common/form_post.h"
#include "platform/os/log.h"

namespace qel::ads {

std::optional<size_t> CServerSelector::Next() {
    const auto index = m_rotation.Next(m_servers.size());
    if (!index) m_rotation.Rewind();
    return index;
}

std::optional<std::string> CServerSelector::Post(std::string_view xmlText, std::string_view userAgent,
                                                 std::string_view failureLine, std::stop_token stop,
                                                 std::string_view noHandleLine) {
    for (auto index = m_rotation.Current() ? m_rotation.Current() : Next(); index; index = Next()) {
        bool noHandle = false;
        auto answer = PostForm(m_servers[*index]->Url(), xmlText, stop, {}, userAgent, &noHandle);
        if (answer || stop.stop_requested()) return answer;
        if (noHandle && !noHandleLine.empty()) {
            Log("{}", noHandleLine);
            return std::nullopt;
        }
        Log("{}", failureLine);
    }
    return std::nullopt;
}

}  // namespace qel::ads
