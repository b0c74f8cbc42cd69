// Named values that a control starts with, such as the <param>s of its element. Names compare without regard to case.
#pragma once

#include <map>

#include "platform/com/variant.h"

namespace qel::com {

class PropertyBag {
public:
    void Write(std::string_view name, VARIANT value);
    // Null when there is no such value.
    const VARIANT* Find(std::string_view name) const;

    // False, with `out` as it was, when the value is missing or isn't a `T`.
    template <typename T>
    bool Read(std::string_view name, T& out) const {
        const VARIANT* value = Find(name);
        return value != nullptr && Succeeded(ChangeType(*value, out));
    }

private:
    std::map<std::string, VARIANT> m_values;  // by the name in lower case
};

}  // namespace qel::com
