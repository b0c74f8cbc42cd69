// A value whose type is known only when the program runs, and its coercion to the type that a member declares.
#pragma once

#include <variant>

#include "platform/com/unknown.h"

namespace qel::com {

using BSTR = std::u16string;

using VARIANT =
    std::variant<std::monostate, bool, int16_t, uint16_t, int32_t, uint32_t, double, BSTR, ComPtr<IUnknown>>;

// Each gives S_OK, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW, and writes `out` only on success. The empty value is 0,
// false or no text; true is -1; a fraction is rounded to the nearest integer, a half to the even one; a text must be a
// whole decimal number, "true" or "false". Objects and other values don't convert into each other.
HRESULT ChangeType(const VARIANT& value, bool& out);
HRESULT ChangeType(const VARIANT& value, int16_t& out);
HRESULT ChangeType(const VARIANT& value, uint16_t& out);
HRESULT ChangeType(const VARIANT& value, int32_t& out);
HRESULT ChangeType(const VARIANT& value, uint32_t& out);
HRESULT ChangeType(const VARIANT& value, double& out);
HRESULT ChangeType(const VARIANT& value, BSTR& out);
HRESULT ChangeType(const VARIANT& value, ComPtr<IUnknown>& out);

}  // namespace qel::com
