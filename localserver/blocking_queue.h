// The bounded hand-over between the local media server's threads. Any thread may call it.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace qel::localserver {

inline constexpr size_t kQueueCapacity = 1024;

template <typename Item>
class CBlockingQueue {
public:
    // Waits for a free entry. False when the queue is closed.
    bool Push(Item item) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_closed || m_items.size() < kQueueCapacity; });
        return Store(std::move(item));
    }

    // False also when the queue is full.
    bool TryPush(Item item) {
        const std::scoped_lock lock(m_mutex);
        return Store(std::move(item));
    }

    // Waits for an item. None when the queue is closed, or when it is empty and was nudged.
    std::optional<Item> Pop() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_closed || m_nudged || !m_items.empty(); });
        m_nudged = false;
        if (m_items.empty()) return std::nullopt;
        std::optional<Item> item = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return item;
    }

    // Makes the current or the next Pop() return, for a consumer that has other work as well.
    void Nudge() {
        const std::scoped_lock lock(m_mutex);
        m_nudged = true;
        m_changed.notify_all();
    }

    // Drops the items and ends every wait, for good.
    void Close() {
        const std::scoped_lock lock(m_mutex);
        m_closed = true;
        m_items.clear();
        m_changed.notify_all();
    }

private:
    bool Store(Item item) {
        if (m_closed || m_items.size() == kQueueCapacity) return false;
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Item> m_items;
    bool m_closed = false;
    bool m_nudged = false;
};

}  // namespace qel::localserver
