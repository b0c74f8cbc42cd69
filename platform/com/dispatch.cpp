#include "platform/com/dispatch.h"

#include <algorithm>

#include "platform/os/text.h"

namespace qel::com {

HRESULT TypeInfo::FindId(std::string_view memberName, DISPID* id) const {
    const auto member =
        std::ranges::find_if(members, [&](const MemberInfo& each) { return EqualsNoCase(each.name, memberName); });
    return member == members.end() ? DISP_E_UNKNOWNNAME : Give(id, member->id);
}

HRESULT TypeInfo::Invoke(IDispatch& object, DISPID id, InvokeKind kind, const DISPPARAMS* parameters,
                         VARIANT* result) const {
    if (parameters == nullptr) return E_POINTER;
    if (!parameters->namedArguments.empty()) return DISP_E_NONAMEDARGS;
    const auto member =
        std::ranges::find_if(members, [&](const MemberInfo& each) { return each.id == id && each.kind == kind; });
    if (member == members.end()) return DISP_E_MEMBERNOTFOUND;
    VARIANT unwanted;
    return member->call(object, parameters->arguments, result != nullptr ? *result : unwanted);
}

}  // namespace qel::com
