// What bridge.js and the container say to each other. A request or an answer is a list of values with a blank between
// two. A value is a letter for its type and its percent-encoded text: e (empty), b0 and b1, n1.5, sHello%20there.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/property_bag.h"
#include "platform/os/geometry.h"

namespace qel::browser {

using Values = std::vector<com::VARIANT>;

struct BridgeRequest {
    struct Create {  // screate ELEMENT CLASSID (NAME VALUE)...
        com::CLSID clsid;
        com::PropertyBag parameters;
    };
    struct Place {  // splace ELEMENT X Y WIDTH HEIGHT
        Rect box;
    };
    struct Describe {};  // sdescribe ELEMENT
    struct Invoke {      // sinvoke ELEMENT DISPID KIND ARGUMENT...
        com::DISPID member = 0;
        com::InvokeKind kind = com::InvokeKind::Method;
        com::DISPPARAMS parameters;
    };
    struct Remove {};  // sremove ELEMENT

    uint32_t element = 0;  // numbered by the script
    std::variant<Create, Place, Describe, Invoke, Remove> action;
};

// The element number that stands for window.external.
inline constexpr uint32_t kExternalElement = 0;

std::optional<BridgeRequest> ParseBridgeRequest(std::string_view text);

// The result comes first. Script can't hold an object of ours, so one goes out as the empty value.
std::string FormatBridgeAnswer(HRESULT result, const Values& values);

}  // namespace qel::browser
