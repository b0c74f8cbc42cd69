// The set expressions with which ads name their channels, groups and languages. A number set is a list of `*`, `n`,
// `-n`, `n-` and `a-b`, separated by `;`; any other item is ignored.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace qel {

using NumberSet = std::set<uint32_t>;

// Stands for `*` in a collected set.
inline constexpr uint32_t kAllNumbers = 0xFFFFFFFF;

// Each operation says whether the walk goes on.
class CNumberSetVisitor {
public:
    virtual ~CNumberSetVisitor() = default;

    virtual bool All() = 0;
    virtual bool Single(uint32_t number) { return Range(number, number); }
    virtual bool UpTo(uint32_t last) { return Range(0, last); }
    virtual bool From(uint32_t first) = 0;
    virtual bool Range(uint32_t first, uint32_t last) = 0;
};

void ParseNumberSet(std::string_view expression, CNumberSetVisitor& visitor);

bool NumberSetContains(uint32_t value, std::u16string_view expression);

// Adds to the set. An open range can't be collected, and an item that would take the expression beyond 65,536 numbers
// is ignored.
void CollectNumberSet(std::string_view expression, NumberSet& numbers);
void CollectNumberSet(std::u16string_view expression, NumberSet& numbers);

// Adds the items of a `;` list to the set; a `*` among them replaces everything.
void ParseStringSet(std::u16string_view list, std::set<std::u16string>& texts);

}  // namespace qel
