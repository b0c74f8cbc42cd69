// The five entry points of QELAx.so.
#include "platform/com/classes.h"
#include "prj/QELAx/control.h"
#include "prj/QELAx/registration.h"

namespace qel::control {

// Nothing needs doing when the module is loaded or unloaded: its few singletons are made on first use.
extern "C" int DllMain(void* /*module*/, uint32_t /*reason*/, void* /*reserved*/) {
    return 1;
}

extern "C" HRESULT DllCanUnloadNow() {
    return com::ModuleLocks::CanUnloadNow();
}

extern "C" HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** factory) {
    return com::GetClassObject<CQELAxCtrl>(clsid, iid, factory);
}

extern "C" HRESULT DllRegisterServer() {
    return RegisterServer(com::ModulePathOf(&kControlType));
}

extern "C" HRESULT DllUnregisterServer() {
    return UnregisterServer();
}

}  // namespace qel::control
