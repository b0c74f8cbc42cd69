// The root of all interfaces, and the pointer that owns a reference. An object belongs to the thread that made it.
//
// An interface derives virtually from its base and has a `kIid`. Unless that base is IUnknown it also names it as
// `Base`, so that an object answers for the whole chain.
#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace qel::com {

struct IUnknown {
    static constexpr IID kIid = InterfaceId("IUnknown");
    using Base = IUnknown;

    // On success `*object` points to the interface and carries a reference. Query() does this with types.
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    virtual ~IUnknown() = default;
};

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own.
    ComPtr(T* object) : m_object(object) {
        if (m_object) m_object->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_object) {}
    ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <typename Other>
        requires std::convertible_to<Other*, T*>
    ComPtr(const ComPtr<Other>& other) : ComPtr(other.Get()) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ComPtr() {
        if (m_object) m_object->Release();
    }

    // Takes over the reference that a `void**` call gave.
    static ComPtr Adopt(void* object) {
        ComPtr owner;
        owner.m_object = static_cast<T*>(object);
        return owner;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const ComPtr&) const = default;

private:
    T* m_object = nullptr;
};

// Null when there is no object or it lacks the interface.
template <typename Interface>
ComPtr<Interface> Query(IUnknown* object) {
    void* found = nullptr;
    if (object != nullptr) object->QueryInterface(Interface::kIid, &found);
    return ComPtr<Interface>::Adopt(found);
}

template <typename Interface, typename T>
ComPtr<Interface> Query(const ComPtr<T>& object) {
    return Query<Interface>(object.Get());
}

}  // namespace qel::com
