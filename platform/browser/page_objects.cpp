/*
 * Carries out the script's requests on a table of controls, keyed by element number. Serve()
 * parses the text, lets std::visit choose the Do() overload for the action, and formats the result
 * with the values collected. An element must be created before it can be placed, described or
 * invoked, and removing it drops its entry. The external element has no entry: DispatchOf() gets
 * its object from the policy.
 */
#include "platform/browser/page_objects.h"

#include "platform/com/classes.h"
#include "platform/com/control_interfaces.h"
#include "platform/os/unicode.h"

namespace qel::browser {
namespace {

// The control must agree both to be scripted by any page and to take any page's parameters.
bool MakeSafeForPages(const com::ComPtr<com::IUnknown>& control) {
    const auto safety = com::Query<com::IObjectSafety>(control);
    const auto enable = [&](const com::IID& iid, uint32_t option) {
        return Succeeded(safety->SetInterfaceSafetyOptions(iid, option, option));
    };
    // The null test must stand first, because `enable` uses the pointer without looking. Each
    // option is passed as both mask and value, which asks for that bit to be switched on.
    return safety && enable(com::IDispatch::kIid, com::INTERFACESAFE_FOR_UNTRUSTED_CALLER) &&
           enable(com::IPersistPropertyBag::kIid, com::INTERFACESAFE_FOR_UNTRUSTED_DATA);
}

}  // namespace

std::string PageObjects::Serve(std::string_view text) {
    const auto request = ParseBridgeRequest(text);
    if (!request) return FormatBridgeAnswer(E_INVALIDARG, {});
    Values answer;
    const HRESULT result =
        std::visit([&](const auto& action) { return Do(request->element, action, answer); }, request->action);
    return FormatBridgeAnswer(result, answer);
}

// Answers with the control's extent in pixels, for an element that has no size of its own.
HRESULT PageObjects::Do(uint32_t element, const BridgeRequest::Create& create, Values& answer) {
    // A number in use is refused, so a second create can't replace a live control.
    if (element == kExternalElement || m_objects.contains(element)) return E_INVALIDARG;
    // Tested before the class is instantiated, so none of a forbidden class's code runs for the
    // page.
    if (!m_policy.allowsClass(create.clsid)) return E_ACCESSDENIED;
    com::ComPtr<com::IUnknown> control;
    if (const HRESULT result = com::CoCreateInstance(create.clsid, &control); Failed(result)) return result;
    // Comes before Load(), so a control that doesn't agree never sees the page's parameters.
    if (!MakeSafeForPages(control)) return E_ACCESSDENIED;

    const auto persistence = com::Query<com::IPersistPropertyBag>(control);
    const auto object = com::Query<com::IOleObject>(control);
    if (!persistence || !object) return E_NOINTERFACE;
    // The control is still held only by local pointers, so a failure up to here destroys them and
    // leaves no entry in the table.
    if (const HRESULT result = persistence->Load(create.parameters); Failed(result)) return result;

    Size extent;
    object->GetExtent(&extent);
    // The extent is in hundredths of a millimetre, so 2540 units are one inch.
    answer = {com::HimetricToPixels(extent.width), com::HimetricToPixels(extent.height)};
    m_objects[element].control = std::move(control);
    return S_OK;
}

HRESULT PageObjects::Do(uint32_t element, const BridgeRequest::Place& place, Values& /*answer*/) {
    const auto entry = m_objects.find(element);
    if (entry == m_objects.end()) return E_UNEXPECTED;
    auto& [control, window] = entry->second;
    // The first placing creates the window and attaches the control; later ones only move it.
    if (window.Handle() == HWND{}) {
        window.Create(m_pageWindow, place.box);
        return window.AttachControl(control);
    }
    ui::MoveWindow(window.Handle(), place.box);
    return S_OK;
}

// Answers with the id, kind and name of each member.
HRESULT PageObjects::Do(uint32_t element, const BridgeRequest::Describe& /*describe*/, Values& answer) const {
    const auto object = DispatchOf(element);
    const com::TypeInfo* type = nullptr;
    if (const HRESULT result = object ? object->GetTypeInfo(&type) : E_UNEXPECTED; Failed(result)) return result;
    for (const com::MemberInfo& member : type->members) {
        // The list is flat, three values to a member, so two members give six values and the
        // reader must take them in threes.
        answer.insert(answer.end(), {member.id, int32_t(member.kind), NarrowToWide(member.name)});
    }
    return S_OK;
}

HRESULT PageObjects::Do(uint32_t element, const BridgeRequest::Invoke& invoke, Values& answer) const {
    const auto object = DispatchOf(element);
    // The result's place is added before the call, so a method that returns nothing, or fails,
    // still answers with one value. Without an object none is added.
    return object ? object->Invoke(invoke.member, invoke.kind, &invoke.parameters, &answer.emplace_back())
                  : E_UNEXPECTED;
}

HRESULT PageObjects::Do(uint32_t element, const BridgeRequest::Remove& /*remove*/, Values& /*answer*/) {
    // The entry leaves the map before it is destroyed, so the table is already consistent if the
    // control's teardown leads back here.
    return m_objects.extract(element) ? S_OK : E_UNEXPECTED;
}

com::ComPtr<com::IDispatch> PageObjects::DispatchOf(uint32_t element) const {
    if (element == kExternalElement) return m_policy.external();
    const auto entry = m_objects.find(element);
    // An unknown element gives null, as does a control without IDispatch, and callers turn both
    // into E_UNEXPECTED.
    return entry == m_objects.end() ? nullptr : com::Query<com::IDispatch>(entry->second.control);
}

}  // namespace qel::browser
