// What the readers of the ad and download documents have in common. Element names are matched in either letter case.
#pragma once

#include "common/xml.h"

namespace qel::ads {

// Why a service's answer can't be used.
enum class AnswerError {
    None = 0,
    Empty = -1,
    NoRootText = -2,
    Malformed = -3,
    WrongRoot = -5,
    NotSuccess = -6,
    NoVersion = -7,
    BadVersion = -8,
};

// Loads the answer from its root on, which must report success. Failures are logged in the caller's name, and so is
// the answer's arrival when `announcedAs` names it.
AnswerError LoadResponse(CXmlDocument& document, std::string_view answer, std::string_view rootName,
                         std::string_view caller, std::string_view announcedAs = {});

// The first of that name.
const CXmlElement* FindChild(const CXmlElement& parent, std::string_view name);

// The leading decimal number, else 0. A number beyond 31 bits may be written with or without a sign.
uint32_t NumberOf(std::string_view text);
uint32_t NumberOf(const CXmlElement& element);

std::optional<int64_t> TimeAttribute(const CXmlElement& element, std::u16string_view name);

}  // namespace qel::ads
