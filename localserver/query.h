// The name=value pairs of the local media server's URLs. Pure functions.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qel::localserver {

using QueryMap = std::map<std::string, std::string, std::less<>>;

// Adds the pairs of a query text or a form. Only values are decoded; a name that comes again replaces its value.
void ParseQuery(QueryMap& map, std::string_view text);

// Percent-encodes what could end an HTML or ASX attribute or add a key: quotes, < > & # % +, blanks and control bytes.
// Everything else stays byte for byte, and ParseQuery() gives the value back.
std::string EncodeQueryValue(std::string_view value);

}  // namespace qel::localserver
