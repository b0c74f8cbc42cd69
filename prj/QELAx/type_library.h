// What a page's script sees of the control. QELAx.idl says the same to tools and people; a test keeps the two alike.
#pragma once

#include "platform/com/dispatch.h"

namespace qel::control {

inline constexpr com::CLSID kControlClsid = com::Guid("3EA4FA88-E0BE-419A-A732-9B79B87A6ED0");
inline constexpr com::GUID kLibraryId = com::Guid("AD740963-A090-4C4A-A1EC-FC71EA975D3A");

struct IQELAxCtrl : virtual com::IDispatch {
    static constexpr com::IID kIid = com::Guid("38E79261-B38E-4964-B796-8F91C6C966B8");
    using Base = IDispatch;

    virtual HRESULT AboutBox() = 0;
    virtual HRESULT SignIn(const com::BSTR& bstrAccount, const com::BSTR& bstrPassword) = 0;
    virtual HRESULT SignOut() = 0;
    virtual HRESULT Play(const com::BSTR& bstrURL) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT get_Mute(bool* pVal) = 0;
    virtual HRESULT put_Mute(bool value) = 0;
    virtual HRESULT get_Volume(int32_t* pVal) = 0;
    virtual HRESULT put_Volume(int32_t value) = 0;
    virtual HRESULT get_ShowStatus(bool* pVal) = 0;
    virtual HRESULT put_ShowStatus(bool value) = 0;
    virtual HRESULT get_StreamPort(uint16_t* pVal) = 0;
    virtual HRESULT put_StreamPort(uint16_t value) = 0;
    virtual HRESULT get_FullScreen(bool* pVal) = 0;
    virtual HRESULT put_FullScreen(bool value) = 0;
    virtual HRESULT get_IsStreaming(bool* pVal) = 0;
    virtual HRESULT PlayWithKey(const com::BSTR& bstrURL) = 0;
    virtual HRESULT PlayWithNum(int32_t lNum) = 0;
    virtual HRESULT get_BuildVerNum(int32_t* pVal) = 0;
};

// Names the members for the container, and serves Invoke.
extern const com::TypeInfo kControlType;

}  // namespace qel::control
