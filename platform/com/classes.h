// Making objects by class id. A class is built into the platform, or the registry names the module that serves it.
#pragma once

#include <functional>

#include "platform/com/object.h"
#include "platform/os/files.h"

namespace qel::com {

struct IClassFactory : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IClassFactory");

    // With an `outer` object the new one becomes a part of it, and only IUnknown may be asked for.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

template <typename Class>
class ClassFactory : public Object<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
        if (Failed(Give(object, nullptr))) return E_POINTER;
        if (outer == nullptr) return Make<Class>()->QueryInterface(iid, object);
        if (iid != IUnknown::kIid) return CLASS_E_NOAGGREGATION;
        ComPtr<ObjectBase> part = Make<Class>();
        return ObjectBase::Aggregate(std::move(part), *outer)->QueryInterface(iid, object);
    }

    HRESULT LockServer(bool lock) override {
        lock ? ModuleLocks::Add() : ModuleLocks::Remove();
        return S_OK;
    }
};

// The body of DllGetClassObject in a module with one class, whose id is `Class::kClsid`.
template <typename Class>
HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** factory) {
    if (Failed(Give(factory, nullptr))) return E_POINTER;
    if (clsid != Class::kClsid) return CLASS_E_CLASSNOTAVAILABLE;
    return Make<ClassFactory<Class>>()->QueryInterface(iid, factory);
}

// Builds a class into this process. Registering it again does no harm.
void RegisterClass(const CLSID& clsid, std::function<ComPtr<IUnknown>()> make, std::string_view progId = {});

// `name` is a class id as text, or a ProgID.
std::optional<CLSID> FindClass(std::string_view name);

// A module that was loaded for this stays loaded.
HRESULT CoCreateInstance(const CLSID& clsid, ComPtr<IUnknown>* object);

// These call the module's DllRegisterServer and DllUnregisterServer. A module that can't be loaded is logged.
HRESULT RegisterModule(const Path& module);
HRESULT UnregisterModule(const Path& module);

// The absolute path of the module that holds a function or a constant.
Path ModulePathOf(const void* address);

}  // namespace qel::com
