#include "common/number_set.h"

#include <algorithm>

#include "platform/os/text.h"
#include "platform/os/unicode.h"

namespace qel {
namespace {

class CNumberSetMatcher final : public CNumberSetVisitor {
public:
    explicit CNumberSetMatcher(uint32_t value) : m_value(value) {}

    bool Found() const { return m_found; }

    bool All() override { return From(0); }
    bool From(uint32_t first) override { return Range(first, UINT32_MAX); }
    bool Range(uint32_t first, uint32_t last) override {
        m_found = first <= m_value && m_value <= last;
        return !m_found;
    }

private:
    uint32_t m_value;
    bool m_found = false;
};

class CNumberSetCollector final : public CNumberSetVisitor {
public:
    explicit CNumberSetCollector(NumberSet& numbers) : m_numbers(numbers) {}

    bool All() override {
        m_numbers = {kAllNumbers};
        return false;
    }
    bool From(uint32_t /*first*/) override { return true; }
    bool Range(uint32_t first, uint32_t last) override {
        if (first > last || last - first >= m_room) return true;
        m_room -= last - first + 1;
        for (uint64_t number = first; number <= last; ++number) m_numbers.insert(m_numbers.end(), uint32_t(number));
        return true;
    }

private:
    NumberSet& m_numbers;
    uint32_t m_room = 65'536;
};

uint32_t NumberOrZero(std::string_view digits) {
    return ParseNumber<uint32_t>(digits).value_or(0);
}

bool Visit(std::string_view item, CNumberSetVisitor& visitor) {
    if (item == "*") return visitor.All();
    if (item == "-" || item.find_first_not_of("0123456789-") != item.npos || std::ranges::count(item, '-') > 1) {
        return true;
    }
    const size_t dash = item.find('-');
    if (dash == item.npos) return visitor.Single(NumberOrZero(item));
    const std::string_view first = item.substr(0, dash);
    const std::string_view last = item.substr(dash + 1);
    if (first.empty()) return visitor.UpTo(NumberOrZero(last));
    if (last.empty()) return visitor.From(NumberOrZero(first));
    return visitor.Range(NumberOrZero(first), NumberOrZero(last));
}

}  // namespace

void ParseNumberSet(std::string_view expression, CNumberSetVisitor& visitor) {
    for (const std::string_view item : Split(expression, ';')) {
        if (!Visit(item, visitor)) return;
    }
}

bool NumberSetContains(uint32_t value, std::u16string_view expression) {
    CNumberSetMatcher matcher(value);
    ParseNumberSet(WideToNarrow(expression), matcher);
    return matcher.Found();
}

void CollectNumberSet(std::string_view expression, NumberSet& numbers) {
    CNumberSetCollector collector(numbers);
    ParseNumberSet(expression, collector);
}

void CollectNumberSet(std::u16string_view expression, NumberSet& numbers) {
    CollectNumberSet(WideToNarrow(expression), numbers);
}

void ParseStringSet(std::u16string_view list, std::set<std::u16string>& texts) {
    const std::string narrow = WideToNarrow(list);
    for (const std::string_view item : Split(narrow, ';')) {
        if (item == "*") {
            texts = {u"*"};
            return;
        }
        texts.insert(NarrowToWide(item));
    }
}

}  // namespace qel
