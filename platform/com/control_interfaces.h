// What a control and its container say to each other. Each interface has only the methods that mean something here.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/property_bag.h"
#include "platform/os/bytes.h"
#include "platform/os/geometry.h"
#include "platform/os/window.h"

namespace qel::com {

// Extents are in hundredths of a millimetre, on a screen of 96 pixels an inch.
constexpr int HimetricToPixels(int length) {
    return int((int64_t{length} * 96 + 1270) / 2540);
}

constexpr int PixelsToHimetric(int length) {
    return int((int64_t{length} * 2540 + 48) / 96);
}

struct IOleWindow : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IOleWindow");

    // E_FAIL while there is none.
    virtual HRESULT GetWindow(HWND* window) = 0;
};

// The control's place in its container. Its window is the parent of the control's.
struct IOleInPlaceSite : virtual IOleWindow {
    static constexpr IID kIid = InterfaceId("IOleInPlaceSite");
    using Base = IOleWindow;
};

enum class Verb { InPlaceActivate = -5 };

struct IOleObject : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IOleObject");

    virtual HRESULT SetClientSite(IOleInPlaceSite* site) = 0;
    virtual HRESULT SetExtent(Size himetric) = 0;
    virtual HRESULT GetExtent(Size* himetric) = 0;
    // Activation creates the control's window at `position` in the site's.
    virtual HRESULT DoVerb(Verb verb, const Rect& position) = 0;
    virtual HRESULT Close() = 0;
};

struct IOleInPlaceObject : virtual IOleWindow {
    static constexpr IID kIid = InterfaceId("IOleInPlaceObject");
    using Base = IOleWindow;

    virtual HRESULT SetObjectRects(const Rect& position) = 0;
    // Destroys the control's window.
    virtual HRESULT InPlaceDeactivate() = 0;
};

struct IOleInPlaceObjectWindowless : virtual IOleInPlaceObject {
    static constexpr IID kIid = InterfaceId("IOleInPlaceObjectWindowless");
    using Base = IOleInPlaceObject;

    virtual HRESULT OnWindowMessage(const Message& message, LRESULT* result) = 0;
};

struct IPersist : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IPersist");

    virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPersistPropertyBag : virtual IPersist {
    static constexpr IID kIid = InterfaceId("IPersistPropertyBag");
    using Base = IPersist;

    virtual HRESULT Load(const PropertyBag& bag) = 0;
    virtual HRESULT Save(PropertyBag& bag) = 0;
};

struct IPersistStreamInit : virtual IPersist {
    static constexpr IID kIid = InterfaceId("IPersistStreamInit");
    using Base = IPersist;

    virtual HRESULT Load(ByteReader& stream) = 0;
    virtual HRESULT Save(ByteWriter& stream) = 0;
};

inline constexpr uint32_t INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
inline constexpr uint32_t INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;
inline constexpr uint32_t kSafeForPages = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

struct IObjectSafety : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IObjectSafety");

    virtual HRESULT GetInterfaceSafetyOptions(const IID& iid, uint32_t* supported, uint32_t* enabled) = 0;
    // E_FAIL when `mask` names an option that the object doesn't support.
    virtual HRESULT SetInterfaceSafetyOptions(const IID& iid, uint32_t mask, uint32_t enabled) = 0;
};

// A container may ask for the remaining ones, but what they add has no counterpart here, or no caller: ambient
// properties, menus and accelerators, compound files, property pages, quick activation, the clipboard, the class's
// description (script finds it through IDispatch), default event sets and rich error texts.

struct IProvideClassInfo : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IProvideClassInfo");
};

struct IOleControl : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IOleControl");
};

struct IOleInPlaceActiveObject : virtual IOleWindow {
    static constexpr IID kIid = InterfaceId("IOleInPlaceActiveObject");
    using Base = IOleWindow;
};

struct IPersistStorage : virtual IPersist {
    static constexpr IID kIid = InterfaceId("IPersistStorage");
    using Base = IPersist;
};

struct ISpecifyPropertyPages : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("ISpecifyPropertyPages");
};

struct IQuickActivate : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IQuickActivate");
};

struct IDataObject : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IDataObject");
};

struct IProvideClassInfo2 : virtual IProvideClassInfo {
    static constexpr IID kIid = InterfaceId("IProvideClassInfo2");
    using Base = IProvideClassInfo;
};

struct ISupportErrorInfo : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("ISupportErrorInfo");
};

}  // namespace qel::com
