// Events: a source has a connection point for each event interface, and sinks are advised on it.
#pragma once

#include <map>

#include "platform/com/object.h"

namespace qel::com {

struct IConnectionPoint : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IConnectionPoint");

    // The point holds the sink until Unadvise. A cookie is never 0.
    virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

struct IConnectionPointContainer : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IConnectionPointContainer");

    // CONNECT_E_NOCONNECTION when the source has no such events.
    virtual HRESULT FindConnectionPoint(const IID& events, ComPtr<IConnectionPoint>* point) = 0;
};

// The source's side: `m_events = Make<ConnectionPoint<IEvents>>()`, then `m_events->Fire(&IEvents::Changed, 3)`.
template <typename Events>
class ConnectionPoint : public Object<IConnectionPoint> {
public:
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override {
        if (cookie == nullptr) return E_POINTER;
        ComPtr<Events> events = Query<Events>(sink);
        if (!events) return CONNECT_E_CANNOTCONNECT;
        m_sinks.emplace(++m_lastCookie, std::move(events));
        return Give(cookie, m_lastCookie);
    }

    HRESULT Unadvise(uint32_t cookie) override { return m_sinks.erase(cookie) != 0 ? S_OK : CONNECT_E_NOCONNECTION; }

    // A sink may advise and unadvise meanwhile; one that has left hears no more.
    template <typename Event, typename... Arguments>
    void Fire(Event event, Arguments&&... arguments) {
        const ComPtr<ConnectionPoint> alive = this;
        for (const auto& [cookie, sink] : std::map(m_sinks)) {
            if (m_sinks.contains(cookie)) (sink.Get()->*event)(arguments...);
        }
    }

private:
    std::map<uint32_t, ComPtr<Events>> m_sinks;
    uint32_t m_lastCookie = 0;
};

// The sink's side: it stays advised until Close() or destruction.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Close(); }

    HRESULT Open(IUnknown* source, const IID& events, IUnknown* sink);
    void Close();

private:
    ComPtr<IConnectionPoint> m_point;
    uint32_t m_cookie = 0;
};

}  // namespace qel::com
