/*
 * Connects a sink to a source's events and keeps what is needed to disconnect it.
 */
#include "platform/com/connection_point.h"

namespace qel::com {

HRESULT Connection::Open(IUnknown* source, const IID& events, IUnknown* sink) {
    Close();
    const auto container = Query<IConnectionPointContainer>(source);
    if (!container) return E_NOINTERFACE;
    ComPtr<IConnectionPoint> point;
    HRESULT result = container->FindConnectionPoint(events, &point);
    if (Succeeded(result)) result = point->Advise(sink, &m_cookie);
    // Stored only after Advise has succeeded, so Close() never hands back a cookie that wasn't
    // given.
    if (Succeeded(result)) m_point = std::move(point);
    return result;
}

void Connection::Close() {
    if (const auto point = std::exchange(m_point, nullptr)) point->Unadvise(m_cookie);
}

}  // namespace qel::com
