// The result of every call on an object. Failures are negative.
#pragma once

#include <cstdint>

namespace qel {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

inline constexpr auto E_NOTIMPL = HRESULT(0x80004001);
inline constexpr auto E_NOINTERFACE = HRESULT(0x80004002);
inline constexpr auto E_POINTER = HRESULT(0x80004003);
inline constexpr auto E_FAIL = HRESULT(0x80004005);
inline constexpr auto E_UNEXPECTED = HRESULT(0x8000FFFF);
inline constexpr auto E_ACCESSDENIED = HRESULT(0x80070005);
inline constexpr auto E_INVALIDARG = HRESULT(0x80070057);

inline constexpr auto DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003);
inline constexpr auto DISP_E_TYPEMISMATCH = HRESULT(0x80020005);
inline constexpr auto DISP_E_UNKNOWNNAME = HRESULT(0x80020006);
inline constexpr auto DISP_E_NONAMEDARGS = HRESULT(0x80020007);
inline constexpr auto DISP_E_OVERFLOW = HRESULT(0x8002000A);
inline constexpr auto DISP_E_BADPARAMCOUNT = HRESULT(0x8002000E);

inline constexpr auto CLASS_E_NOAGGREGATION = HRESULT(0x80040110);
inline constexpr auto CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111);
inline constexpr auto REGDB_E_CLASSNOTREG = HRESULT(0x80040154);
inline constexpr auto CO_E_DLLNOTFOUND = HRESULT(0x800401F8);
inline constexpr auto CONNECT_E_NOCONNECTION = HRESULT(0x80040200);
inline constexpr auto CONNECT_E_CANNOTCONNECT = HRESULT(0x80040202);

constexpr bool Succeeded(HRESULT result) {
    return result >= 0;
}

constexpr bool Failed(HRESULT result) {
    return result < 0;
}

// The body of a getter: `return Give(pVal, m_bMute);`
template <typename T, typename Value>
HRESULT Give(T* out, Value&& value) {
    if (out == nullptr) return E_POINTER;
    *out = static_cast<Value&&>(value);
    return S_OK;
}

}  // namespace qel
