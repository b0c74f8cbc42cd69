#include "platform/com/property_bag.h"

#include "platform/os/text.h"

namespace qel::com {

void PropertyBag::Write(std::string_view name, VARIANT value) {
    m_values[ToLower(name)] = std::move(value);
}

const VARIANT* PropertyBag::Find(std::string_view name) const {
    const auto entry = m_values.find(ToLower(name));
    return entry == m_values.end() ? nullptr : &entry->second;
}

}  // namespace qel::com
