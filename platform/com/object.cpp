#include "platform/com/object.h"

namespace qel::com {

ComPtr<IUnknown> ObjectBase::Aggregate(ComPtr<ObjectBase> object, IUnknown& outer) {
    ObjectBase& part = *object;
    ComPtr<IUnknown> inner = &part.m_inner;
    object = nullptr;  // while its references are still its own
    part.m_identity = &outer;
    return inner;
}

HRESULT ObjectBase::Inner::QueryInterface(const IID& iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IUnknown::kIid) {
        AddRef();
        return Give(object, static_cast<IUnknown*>(this));
    }
    *object = m_object.FindInterface(iid);
    if (*object == nullptr) return E_NOINTERFACE;
    m_object.AddRef();
    return S_OK;
}

uint32_t ObjectBase::Inner::Release() {
    if (m_references > 1) return --m_references;
    // The last reference is never given back, so one that is taken and dropped from here on can't end it twice.
    const std::unique_ptr<ObjectBase> ending(&m_object);
    ending->FinalRelease();
    return 0;
}

}  // namespace qel::com
