// Calls by name and number, as script makes them. One table describes an interface and serves its calls:
//
//     constexpr std::array kMembers{
//         Method<&ILamp::Blink>(1, "Blink", "Blink a few times"),     // HRESULT Blink(int32_t count)
//         Getter<&ILamp::get_On>(2, "On", "Tell whether it shines"),  // HRESULT get_On(bool* pVal)
//         Setter<&ILamp::put_On>(2, "On", "Switch it"),               // HRESULT put_On(bool value)
//     };
//     constexpr TypeInfo kLampType{"ILamp", "A lamp", kMembers};
//
// The class derives from `Dispatches<kLampType>`, which may be declared `extern const` beside it.
#pragma once

#include <span>
#include <tuple>
#include <vector>

#include "platform/com/variant.h"

namespace qel::com {

using DISPID = int32_t;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

struct DISPPARAMS {
    std::vector<VARIANT> arguments;      // first to last
    std::vector<DISPID> namedArguments;  // no member takes any
};

struct IDispatch;

struct MemberInfo {
    DISPID id;
    InvokeKind kind;
    std::string_view name;
    std::string_view help;
    HRESULT (*call)(IDispatch& object, std::span<const VARIANT> arguments, VARIANT& result);
};

struct TypeInfo {
    std::string_view name;
    std::string_view help;
    std::span<const MemberInfo> members;

    // Names compare without regard to case.
    HRESULT FindId(std::string_view memberName, DISPID* id) const;
    // Checks the number of the arguments and coerces each to its declared type. `result` may be null.
    HRESULT Invoke(IDispatch& object, DISPID id, InvokeKind kind, const DISPPARAMS* parameters, VARIANT* result) const;
};

// An object that implements only Invoke is one that doesn't describe itself.
struct IDispatch : virtual IUnknown {
    static constexpr IID kIid = InterfaceId("IDispatch");

    virtual HRESULT GetTypeInfoCount(uint32_t* /*count*/) { return E_NOTIMPL; }
    virtual HRESULT GetTypeInfo(const TypeInfo** /*type*/) { return E_NOTIMPL; }
    virtual HRESULT GetIDsOfNames(std::string_view /*name*/, DISPID* /*id*/) { return E_NOTIMPL; }
    virtual HRESULT Invoke(DISPID id, InvokeKind kind, const DISPPARAMS* parameters, VARIANT* result) = 0;
};

template <const TypeInfo& Type>
struct Dispatches : virtual IDispatch {
    HRESULT GetTypeInfoCount(uint32_t* count) override { return Give(count, 1); }
    HRESULT GetTypeInfo(const TypeInfo** type) override { return Give(type, &Type); }
    HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override { return Type.FindId(name, id); }
    HRESULT Invoke(DISPID id, InvokeKind kind, const DISPPARAMS* parameters, VARIANT* result) override {
        return Type.Invoke(*this, id, kind, parameters, result);
    }
};

namespace detail {

// Holds one parameter during a call. A parameter takes the next argument...
template <typename T>
struct Slot {
    static constexpr size_t kArguments = 1;

    HRESULT Fill(const VARIANT*& argument) { return ChangeType(*argument++, value); }
    const T& Pass() const { return value; }
    void Collect(VARIANT& /*result*/) const {}

    T value{};
};

// ...unless it is a pointer, through which the member gives its result.
template <typename T>
struct Slot<T*> {
    static constexpr size_t kArguments = 0;

    HRESULT Fill(const VARIANT*& /*argument*/) { return S_OK; }
    T* Pass() { return &value; }
    void Collect(VARIANT& result) const { result = value; }

    T value{};
};

template <typename Result, typename Class, typename... Parameters>
HRESULT Call(Result (Class::*member)(Parameters...), IDispatch& object, std::span<const VARIANT> arguments,
             VARIANT& result) {
    const auto callWith = [&](auto... slots) {
        if (arguments.size() != (decltype(slots)::kArguments + ... + 0)) return DISP_E_BADPARAMCOUNT;
        [[maybe_unused]] const VARIANT* next = arguments.data();
        HRESULT status = S_OK;
        ((status = Failed(status) ? status : slots.Fill(next)), ...);
        if (Failed(status)) return status;
        auto& target = dynamic_cast<Class&>(object);
        if constexpr (std::is_void_v<Result>) {
            (target.*member)(slots.Pass()...);
        } else {
            status = (target.*member)(slots.Pass()...);
        }
        if (Succeeded(status)) (slots.Collect(result), ...);
        return status;
    };
    return callWith(Slot<std::remove_cvref_t<Parameters>>()...);
}

template <auto Member>
HRESULT CallMember(IDispatch& object, std::span<const VARIANT> arguments, VARIANT& result) {
    return Call(Member, object, arguments, result);
}

}  // namespace detail

// `Member` returns an HRESULT, or nothing as an event does. Its parameters have the types that a VARIANT holds.
template <auto Member>
constexpr MemberInfo Method(DISPID id, std::string_view name, std::string_view help = {}) {
    return {id, InvokeKind::Method, name, help, detail::CallMember<Member>};
}

template <auto Member>
constexpr MemberInfo Getter(DISPID id, std::string_view name, std::string_view help = {}) {
    return {id, InvokeKind::PropertyGet, name, help, detail::CallMember<Member>};
}

template <auto Member>
constexpr MemberInfo Setter(DISPID id, std::string_view name, std::string_view help = {}) {
    return {id, InvokeKind::PropertyPut, name, help, detail::CallMember<Member>};
}

}  // namespace qel::com
