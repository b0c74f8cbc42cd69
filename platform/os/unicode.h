// Wide text is UTF-16 and narrow text is UTF-8; this converts between them.
#pragma once

#include <string>
#include <string_view>

namespace qel {

enum class ConversionResult {
    Ok = 0,
    SourceExhausted = 1,  // the source ends inside a sequence
    TargetExhausted = 2,  // the next character doesn't fit
    SourceIllegal = 3,
};

// Appends to `target`, which grows to at most `limit` units. `source` is left at the sequence that stopped the
// conversion, or empty.
ConversionResult Utf8ToUtf16(std::string_view& source, std::u16string& target, size_t limit = std::u16string::npos);
ConversionResult Utf16ToUtf8(std::u16string_view& source, std::string& target, size_t limit = std::string::npos);

bool IsLegalUtf8Sequence(std::string_view sequence);

// Whole texts, with U+FFFD in place of whatever is ill-formed.
std::string WideToNarrow(std::u16string_view wide);
std::u16string NarrowToWide(std::string_view narrow);

}  // namespace qel
