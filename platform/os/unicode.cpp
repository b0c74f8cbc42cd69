/*
 * Converts between UTF-8 and UTF-16 one character at a time. Each converter checks a sequence and
 * the room for its result before it appends anything, and then removes the sequence from the
 * source, so an early return leaves both sides at a character boundary. The whole-text functions
 * build on that: after each stop they append U+FFFD, skip one unit and call the converter again on
 * the rest.
 */
#include "platform/os/unicode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace qel {
namespace {

constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kSurrogateBits = 0x3FF;
constexpr char32_t kSupplementaryPlanes = 0x10000;

// By the length of the sequence.
constexpr std::array<uint8_t, 5> kLeadMarks = {0, 0x00, 0xC0, 0xE0, 0xF0};

bool IsIn(char32_t surrogates, char32_t unit) {
    // A surrogate block spans 0x400 units, so clearing the low ten bits leaves its base: 0xDC37
    // gives 0xDC00.
    return (unit & ~kSurrogateBits) == surrogates;
}

bool IsTrailByte(char byte) {
    return (byte & 0xC0) == 0x80;
}

size_t SequenceLength(char lead) {
    return size_t(std::clamp(std::countl_one(uint8_t(lead)), 1, 6));
}

char32_t DecodeUtf8(std::string_view sequence) {
    // The xor strips the length marks: E2 82 AC starts as 0x02, then becomes 0x82 and 0x20AC. The
    // sequence must be legal, as its size indexes the table.
    char32_t value = uint8_t(sequence[0]) ^ kLeadMarks[sequence.size()];
    for (const char trail : sequence.substr(1)) value = value << 6 | (trail & 0x3F);
    return value;
}

size_t Utf8Length(char32_t value) {
    return value < 0x80 ? 1 : value < 0x800 ? 2 : value < kSupplementaryPlanes ? 3 : 4;
}

void AppendUtf8(std::string& target, char32_t value) {
    size_t trails = Utf8Length(value) - 1;
    target += char(kLeadMarks[trails + 1] | value >> (6 * trails));
    while (trails-- > 0) target += char(0x80 | (value >> (6 * trails) & 0x3F));
}

}  // namespace

bool IsLegalUtf8Sequence(std::string_view sequence) {
    if (sequence.empty() || sequence.size() != SequenceLength(sequence[0])) return false;
    const auto lead = uint8_t(sequence[0]);
    // 0x80 to 0xBF are trail bytes, 0xC0 and 0xC1 could only begin overlong forms, and a lead
    // above 0xF4 would exceed U+10FFFF.
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4) return false;
    if (!std::ranges::all_of(sequence.substr(1), IsTrailByte)) return false;
    switch (lead) {  // overlong forms, surrogates and values beyond U+10FFFF
        case 0xE0: return uint8_t(sequence[1]) >= 0xA0;
        case 0xED: return uint8_t(sequence[1]) < 0xA0;
        case 0xF0: return uint8_t(sequence[1]) >= 0x90;
        case 0xF4: return uint8_t(sequence[1]) < 0x90;
        default: return true;
    }
}

ConversionResult Utf8ToUtf16(std::string_view& source, std::u16string& target, size_t limit) {
    while (!source.empty()) {
        const size_t length = SequenceLength(source[0]);
        if (length > source.size()) return ConversionResult::SourceExhausted;
        const std::string_view sequence = source.substr(0, length);
        if (!IsLegalUtf8Sequence(sequence)) return ConversionResult::SourceIllegal;

        const char32_t value = DecodeUtf8(sequence);
        const bool isPair = value >= kSupplementaryPlanes;
        if (target.size() + (isPair ? 2 : 1) > limit) return ConversionResult::TargetExhausted;
        // U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D; the low ten bits,
        // 0x200, give 0xDE00.
        if (isPair) target += char16_t(kHighSurrogates + ((value - kSupplementaryPlanes) >> 10));
        target += char16_t(isPair ? kLowSurrogates + (value & kSurrogateBits) : value);
        source.remove_prefix(length);
    }
    return ConversionResult::Ok;
}

ConversionResult Utf16ToUtf8(std::u16string_view& source, std::string& target, size_t limit) {
    while (!source.empty()) {
        char32_t value = source[0];
        if (IsIn(kLowSurrogates, value)) return ConversionResult::SourceIllegal;
        const bool isPair = IsIn(kHighSurrogates, value);
        if (isPair) {
            if (source.size() < 2) return ConversionResult::SourceExhausted;
            if (!IsIn(kLowSurrogates, source[1])) return ConversionResult::SourceIllegal;
            value = kSupplementaryPlanes + ((value & kSurrogateBits) << 10 | (source[1] & kSurrogateBits));
        }
        if (target.size() + Utf8Length(value) > limit) return ConversionResult::TargetExhausted;
        AppendUtf8(target, value);
        source.remove_prefix(isPair ? 2 : 1);
    }
    return ConversionResult::Ok;
}

std::string WideToNarrow(std::u16string_view wide) {
    std::string narrow;
    // Without a limit the conversion stops only at bad input, so at least one unit is left to
    // remove.
    for (; Utf16ToUtf8(wide, narrow) != ConversionResult::Ok; wide.remove_prefix(1)) narrow += "\uFFFD";
    return narrow;
}

std::u16string NarrowToWide(std::string_view narrow) {
    std::u16string wide;
    for (; Utf8ToUtf16(narrow, wide) != ConversionResult::Ok; narrow.remove_prefix(1)) wide += u'\uFFFD';
    return wide;
}

}  // namespace qel
