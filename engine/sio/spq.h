// The queue that the engine keeps its lists in. It owns its items, and an item stays where it is, with every pointer
// and iterator to it, until it is taken or unlinked. It takes no lock: a queue belongs to one thread.
#pragma once

#include <list>
#include <optional>

namespace qel::engine {

enum class QueueEnd { Head, Tail };

template <typename T>
class spq {
public:
    using iterator = typename std::list<T>::iterator;

    void spq_init() { m_items.clear(); }

    T& spq_insert(T item, QueueEnd end = QueueEnd::Tail) {
        return *m_items.insert(end == QueueEnd::Head ? m_items.begin() : m_items.end(), std::move(item));
    }

    // Null when the queue is empty.
    T* spq_peek(QueueEnd end = QueueEnd::Head) { return m_items.empty() ? nullptr : &*At(end); }

    std::optional<T> spq_take(QueueEnd end = QueueEnd::Head) {
        if (m_items.empty()) return std::nullopt;
        std::optional<T> item = std::move(*At(end));
        m_items.erase(At(end));
        return item;
    }

    // Gives the node that followed, so that a walk can go on.
    iterator spq_unlink(iterator node) { return m_items.erase(node); }

    // Gives the number of items unlinked.
    template <typename Predicate>
    size_t spq_unlink_if(Predicate matches) {
        return m_items.remove_if(matches);
    }

    size_t spq_count() const { return m_items.size(); }

    // From head to tail.
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    bool empty() const { return m_items.empty(); }

private:
    iterator At(QueueEnd end) { return end == QueueEnd::Head ? m_items.begin() : std::prev(m_items.end()); }

    std::list<T> m_items;
};

}  // namespace qel::engine
