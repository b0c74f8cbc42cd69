// How an object is written: `class Sink : public Object<IEvents, IOther> { ... };` and `Make<Sink>(arguments)`.
// It then counts its references, answers for its interfaces and keeps its module locked.
#pragma once

#include <atomic>
#include <memory>

#include "platform/com/unknown.h"

namespace qel::com {

class ObjectBase : public virtual IUnknown {
public:
    ObjectBase() = default;
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    HRESULT QueryInterface(const IID& iid, void** object) final { return m_identity->QueryInterface(iid, object); }
    uint32_t AddRef() final { return m_identity->AddRef(); }
    uint32_t Release() final { return m_identity->Release(); }

    // Makes a new object a part of `outer`, which from now on answers for it. It lives while the result is held.
    static ComPtr<IUnknown> Aggregate(ComPtr<ObjectBase> object, IUnknown& outer);

protected:
    virtual void* FindInterface(const IID& /*iid*/) { return nullptr; }
    // Runs after the last release, while the object is still whole.
    virtual void FinalRelease() {}

private:
    class Inner final : public IUnknown {
    public:
        explicit Inner(ObjectBase& object) : m_object(object) {}

        HRESULT QueryInterface(const IID& iid, void** object) override;
        uint32_t AddRef() override { return ++m_references; }
        uint32_t Release() override;

    private:
        ObjectBase& m_object;
        uint32_t m_references = 0;
    };

    Inner m_inner{*this};
    IUnknown* m_identity = &m_inner;
};

// Adds interfaces to a class that is an object already.
template <typename Class, typename... Interfaces>
class Extends : public Class, public virtual Interfaces... {
public:
    using Class::Class;

protected:
    void* FindInterface(const IID& iid) override {
        void* found = nullptr;
        return ((found = FindInChain<Interfaces>(iid)) || ...) ? found : Class::FindInterface(iid);
    }

private:
    template <typename Interface>
    void* FindInChain(const IID& iid) {
        if constexpr (std::is_same_v<Interface, IUnknown>) {
            return nullptr;
        } else {
            return iid == Interface::kIid ? static_cast<Interface*>(this) : FindInChain<typename Interface::Base>(iid);
        }
    }
};

template <typename... Interfaces>
using Object = Extends<ObjectBase, Interfaces...>;

// What keeps a module loaded: its living objects and the locks on its class factories. It is hidden from the dynamic
// linker, so that each module counts for itself.
class [[gnu::visibility("hidden")]] ModuleLocks {
public:
    static void Add() { ++Count(); }
    static void Remove() { --Count(); }
    // The answer of DllCanUnloadNow.
    static HRESULT CanUnloadNow() { return Count() == 0 ? S_OK : S_FALSE; }

private:
    static std::atomic<int>& Count() {
        static std::atomic<int> count;
        return count;
    }
};

template <typename T, typename... Arguments>
[[gnu::visibility("hidden")]] ComPtr<T> Make(Arguments&&... arguments) {
    struct Locking final : T {
        explicit Locking(Arguments&&... passed) : T(std::forward<Arguments>(passed)...) { ModuleLocks::Add(); }
        ~Locking() override { ModuleLocks::Remove(); }
    };
    return std::make_unique<Locking>(std::forward<Arguments>(arguments)...).release();
}

}  // namespace qel::com
