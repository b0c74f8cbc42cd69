/*
 * Implements the container's side of a control: it is given a site, activated in place, which
 * creates its window under the site's, and later deactivated, which destroys the window. Its
 * lasting state is the list of properties, which Load() and Save() walk, by name for a property
 * bag and by position for a stream. Painting ends in OnDraw() whether it starts from WM_PAINT or
 * from a direct call of Draw().
 */
#include "platform/ui/control.h"

#include "platform/os/unicode.h"

namespace qel::ui {

Control::Control(const com::CLSID& clsid, uint32_t safety) : m_clsid(clsid), m_supportedSafety(safety) {
    // A base class is constructed first, so the extent is registered before the properties of a
    // derived control.
    Persist("_cx", m_extentWidth);
    Persist("_cy", m_extentHeight);
}

HRESULT Control::SetClientSite(com::IOleInPlaceSite* site) {
    m_site = site;
    return S_OK;
}

HRESULT Control::SetExtent(Size himetric) {
    m_extentWidth = uint32_t(himetric.width);
    m_extentHeight = uint32_t(himetric.height);
    return S_OK;
}

HRESULT Control::GetExtent(Size* himetric) {
    return Give(himetric, Size{int(m_extentWidth), int(m_extentHeight)});
}

HRESULT Control::DoVerb(com::Verb verb, const Rect& position) {
    if (verb != com::Verb::InPlaceActivate) return E_NOTIMPL;
    // Activating an active control only moves its window, so no second one is made.
    if (Handle() != HWND{}) return SetObjectRects(position);
    HWND parent{};
    if (!m_site || Failed(m_site->GetWindow(&parent))) return E_UNEXPECTED;
    return Create(parent, position) != HWND{} ? S_OK : E_FAIL;
}

HRESULT Control::Close() {
    return InPlaceDeactivate();
}

HRESULT Control::GetWindow(HWND* window) {
    // An empty handle is still stored; the failure tells the caller that there is no window now.
    const HRESULT result = Give(window, Handle());
    return Succeeded(result) && Handle() == HWND{} ? E_FAIL : result;
}

HRESULT Control::SetObjectRects(const Rect& position) {
    MoveWindow(Handle(), position);
    return S_OK;
}

HRESULT Control::InPlaceDeactivate() {
    Destroy();
    return S_OK;
}

HRESULT Control::OnWindowMessage(const Message& message, LRESULT* result) {
    return Give(result, ProcessWindowMessage(message));
}

HRESULT Control::Draw(const Canvas& canvas, const Rect& bounds) {
    return OnDraw(canvas.Clipped(bounds), bounds);
}

HRESULT Control::GetClassID(com::CLSID* clsid) {
    return Give(clsid, m_clsid);
}

HRESULT Control::Load(const com::PropertyBag& bag) {
    for (const Property& property : m_properties) {
        // A property that the bag lacks keeps its present value.
        if (const com::VARIANT* value = bag.Find(property.name)) property.set(*value);
    }
    return S_OK;
}

HRESULT Control::Save(com::PropertyBag& bag) {
    for (const Property& property : m_properties) bag.Write(property.name, property.get());
    return S_OK;
}

// A stream holds the properties in their order, each as a counted text.
HRESULT Control::Load(ByteReader& stream) {
    com::PropertyBag bag;
    for (const Property& property : m_properties) {
        // The stream carries no names, so the list must have the order it had when saved. Values
        // gather in a bag first, and a stream that fails part way changes no property.
        bag.Write(property.name, NarrowToWide(AsText(stream.Take(stream.U32()))));
    }
    return stream.Ok() ? Load(bag) : E_FAIL;
}

HRESULT Control::Save(ByteWriter& stream) {
    for (const Property& property : m_properties) {
        com::BSTR wide;
        // A property that can't become text ends the save, with those before it already written.
        if (const HRESULT result = com::ChangeType(property.get(), wide); Failed(result)) return result;
        const std::string text = WideToNarrow(wide);
        // The count is in UTF-8 bytes, not characters.
        stream.U32(uint32_t(text.size())).Append(AsBytes(text));
    }
    return S_OK;
}

HRESULT Control::GetInterfaceSafetyOptions(const com::IID& iid, uint32_t* supported, uint32_t* enabled) {
    if (supported == nullptr || enabled == nullptr) return E_POINTER;
    const bool known = FindInterface(iid) != nullptr;
    *supported = known ? m_supportedSafety : 0;
    *enabled = known ? m_enabledSafety : 0;
    return known ? S_OK : E_NOINTERFACE;
}

HRESULT Control::SetInterfaceSafetyOptions(const com::IID& iid, uint32_t mask, uint32_t enabled) {
    if (FindInterface(iid) == nullptr) return E_NOINTERFACE;
    // One unsupported bit refuses the whole call before anything changes.
    if ((mask & ~m_supportedSafety) != 0) return E_FAIL;
    // Bits outside the mask stay: 3 with mask 1 and nothing enabled becomes 2.
    m_enabledSafety = (m_enabledSafety & ~mask) | (enabled & mask);
    return S_OK;
}

LRESULT Control::ProcessWindowMessage(const Message& message) {
    if (message.id == WM_PAINT) {
        if (const auto* canvas = message.Payload<Canvas>()) Draw(*canvas, GetClientRect(Handle()));
    }
    return ScreenWindow::ProcessWindowMessage(message);
}

void Control::FinalRelease() {
    Destroy();
}

}  // namespace qel::ui
