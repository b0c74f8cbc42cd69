#include "platform/com/variant.h"

#include <fmt/core.h>

#include <cmath>
#include <limits>

#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel::com {
namespace {

constexpr double kTrue = -1;

// Every integer type of a VARIANT fits a double exactly, so all numbers go through one.
struct NumberOf {
    std::optional<double> operator()(std::monostate /*empty*/) const { return 0; }
    std::optional<double> operator()(bool flag) const { return flag ? kTrue : 0; }
    std::optional<double> operator()(const ComPtr<IUnknown>& /*object*/) const { return std::nullopt; }
    std::optional<double> operator()(auto number) const { return number; }

    std::optional<double> operator()(const BSTR& wide) const {
        const std::string narrow = WideToNarrow(wide);
        const std::string_view text = Trim(narrow);
        if (EqualsNoCase(text, "true")) return kTrue;
        if (EqualsNoCase(text, "false")) return 0;
        double number = 0;
        const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
        if (error != std::errc() || end != text.end() || !std::isfinite(number)) return std::nullopt;
        return number;
    }
};

template <typename Integer>
HRESULT ToInteger(const VARIANT& value, Integer& out) {
    double number = 0;
    if (const HRESULT result = ChangeType(value, number); Failed(result)) return result;
    number = std::nearbyint(number);
    const bool fits = number >= std::numeric_limits<Integer>::min() && number <= std::numeric_limits<Integer>::max();
    return fits ? Give(&out, Integer(number)) : DISP_E_OVERFLOW;
}

}  // namespace

HRESULT ChangeType(const VARIANT& value, double& out) {
    const auto number = std::visit(NumberOf(), value);
    return number ? Give(&out, *number) : DISP_E_TYPEMISMATCH;
}

HRESULT ChangeType(const VARIANT& value, bool& out) {
    const auto number = std::visit(NumberOf(), value);
    return number ? Give(&out, *number != 0) : DISP_E_TYPEMISMATCH;
}

HRESULT ChangeType(const VARIANT& value, int16_t& out) {
    return ToInteger(value, out);
}

HRESULT ChangeType(const VARIANT& value, uint16_t& out) {
    return ToInteger(value, out);
}

HRESULT ChangeType(const VARIANT& value, int32_t& out) {
    return ToInteger(value, out);
}

HRESULT ChangeType(const VARIANT& value, uint32_t& out) {
    return ToInteger(value, out);
}

HRESULT ChangeType(const VARIANT& value, BSTR& out) {
    if (const auto* text = std::get_if<BSTR>(&value)) return Give(&out, *text);
    if (std::holds_alternative<std::monostate>(value)) return Give(&out, BSTR());
    const auto number = std::visit(NumberOf(), value);
    return number ? Give(&out, NarrowToWide(fmt::format("{}", *number))) : DISP_E_TYPEMISMATCH;
}

HRESULT ChangeType(const VARIANT& value, ComPtr<IUnknown>& out) {
    const auto* object = std::get_if<ComPtr<IUnknown>>(&value);
    return object ? Give(&out, *object) : DISP_E_TYPEMISMATCH;
}

}  // namespace qel::com
