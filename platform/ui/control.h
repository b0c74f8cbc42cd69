// The base of every control: it has a site, an extent and persisted properties, and gets a window while it is active in
// place. A control adds its automation interface, overrides ProcessWindowMessage and OnDraw, and is made by com::Make:
//
//     class Lamp : public com::Extends<ui::Control, ILamp>, public com::Dispatches<kLampType> {
//         Lamp() : Extends(kClsid, com::kSafeForPages) { Persist("On", m_on); }
//
// Main-loop thread only.
#pragma once

#include "platform/com/control_interfaces.h"
#include "platform/com/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/screen_window.h"

namespace qel::ui {

struct IViewObject : virtual com::IUnknown {
    static constexpr com::IID kIid = com::InterfaceId("IViewObject");

    // Draws the control on a canvas of the container's.
    virtual HRESULT Draw(const Canvas& canvas, const Rect& bounds) = 0;
};

// What these add is the extent, which containers take from IOleObject, and what controls without a window need; every
// control here has one.
struct IViewObject2 : virtual IViewObject {
    static constexpr com::IID kIid = com::InterfaceId("IViewObject2");
    using Base = IViewObject;
};

struct IViewObjectEx : virtual IViewObject2 {
    static constexpr com::IID kIid = com::InterfaceId("IViewObjectEx");
    using Base = IViewObject2;
};

class Control
    : public com::Object<com::IOleObject, com::IOleControl, com::IOleInPlaceObjectWindowless,
                         com::IOleInPlaceActiveObject, IViewObjectEx, com::IPersistPropertyBag, com::IPersistStreamInit,
                         com::IPersistStorage, com::IObjectSafety, com::IProvideClassInfo2, com::ISpecifyPropertyPages,
                         com::IQuickActivate, com::IDataObject, com::ISupportErrorInfo>,
      protected ScreenWindow {
public:
    // A page can embed only a control whose `safety` is com::kSafeForPages.
    explicit Control(const com::CLSID& clsid, uint32_t safety = 0);

    HRESULT SetClientSite(com::IOleInPlaceSite* site) override;
    HRESULT SetExtent(Size himetric) override;
    HRESULT GetExtent(Size* himetric) override;
    HRESULT DoVerb(com::Verb verb, const Rect& position) override;
    HRESULT Close() override;

    HRESULT GetWindow(HWND* window) override;
    HRESULT SetObjectRects(const Rect& position) override;
    HRESULT InPlaceDeactivate() override;
    HRESULT OnWindowMessage(const Message& message, LRESULT* result) override;
    HRESULT Draw(const Canvas& canvas, const Rect& bounds) override;

    HRESULT GetClassID(com::CLSID* clsid) override;
    // A value that is missing or doesn't fit its property is passed over.
    HRESULT Load(const com::PropertyBag& bag) override;
    HRESULT Save(com::PropertyBag& bag) override;
    HRESULT Load(ByteReader& stream) override;
    HRESULT Save(ByteWriter& stream) override;

    HRESULT GetInterfaceSafetyOptions(const com::IID& iid, uint32_t* supported, uint32_t* enabled) override;
    HRESULT SetInterfaceSafetyOptions(const com::IID& iid, uint32_t mask, uint32_t enabled) override;

protected:
    // Adds a member to the persisted properties, after "_cx" and "_cy". For the constructor.
    template <typename T>
    void Persist(std::string name, T& member) {
        m_properties.push_back({std::move(name), [&member] { return com::VARIANT(member); },
                                [&member](const com::VARIANT& value) { com::ChangeType(value, member); }});
    }

    // For WM_PAINT and for the container. The canvas is clipped to `bounds`.
    virtual HRESULT OnDraw(const Canvas& /*canvas*/, const Rect& /*bounds*/) { return S_OK; }

    LRESULT ProcessWindowMessage(const Message& message) override;
    // Destroys a window that is left, so WM_DESTROY always comes before the destructor.
    void FinalRelease() override;

private:
    static constexpr uint32_t kDefaultExtent = 5080;  // two inches

    struct Property {
        std::string name;
        std::function<com::VARIANT()> get;
        std::function<void(const com::VARIANT&)> set;
    };

    const com::CLSID m_clsid;
    const uint32_t m_supportedSafety;
    uint32_t m_enabledSafety = 0;
    uint32_t m_extentWidth = kDefaultExtent;
    uint32_t m_extentHeight = kDefaultExtent;
    std::vector<Property> m_properties;
    com::ComPtr<com::IOleInPlaceSite> m_site;
};

}  // namespace qel::ui
