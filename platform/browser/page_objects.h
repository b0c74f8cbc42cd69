// The controls that one page embeds, each in a window over its element. It serves the requests of bridge.js, and so
// trusts nothing that it is told. Main-loop thread only.
#pragma once

#include <functional>
#include <map>

#include "platform/browser/bridge_protocol.h"
#include "platform/ui/host_window.h"

namespace qel::browser {

class PageObjects {
public:
    struct Policy {
        std::function<bool(const com::CLSID&)> allowsClass;
        std::function<com::ComPtr<com::IDispatch>()> external;
    };

    PageObjects(HWND pageWindow, Policy policy) : m_pageWindow(pageWindow), m_policy(std::move(policy)) {}

    std::string Serve(std::string_view request);
    // Destroys each control's window and then releases it.
    void Clear() { std::exchange(m_objects, {}); }

private:
    struct Embedded {
        com::ComPtr<com::IUnknown> control;
        ui::HostWindow window;  // created when the element is first placed
    };

    HRESULT Do(uint32_t element, const BridgeRequest::Create& create, Values& answer);
    HRESULT Do(uint32_t element, const BridgeRequest::Place& place, Values& answer);
    HRESULT Do(uint32_t element, const BridgeRequest::Describe& describe, Values& answer) const;
    HRESULT Do(uint32_t element, const BridgeRequest::Invoke& invoke, Values& answer) const;
    HRESULT Do(uint32_t element, const BridgeRequest::Remove& remove, Values& answer);

    com::ComPtr<com::IDispatch> DispatchOf(uint32_t element) const;

    HWND m_pageWindow;
    Policy m_policy;
    std::map<uint32_t, Embedded> m_objects;
};

}  // namespace qel::browser
