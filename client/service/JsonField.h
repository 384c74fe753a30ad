// Taking single values out of the JSON answers of the service API.
#pragma once

#include <string>
#include <string_view>

namespace service {

// The raw text of the value of `key` among the top-level members of the JSON
// object in `answer`: a string keeps its quotes and escapes, an object or an
// array comes whole, and the whitespace around the value is left out. Keys
// are compared after their escapes are decoded; the first member with the key
// counts. Empty when the key is missing, or when the answer is no object or
// breaks off (truncated or malformed) before that member's value is complete.
std::string GetJsonField(std::string_view answer, std::string_view key);

// The text of a value as GetJsonField gives it: a string without its quotes
// and with its escapes decoded (\u escapes to UTF-8), null as empty text, any
// other value unchanged. A text that is no complete JSON string stays as it is.
std::string JsonFieldText(std::string_view raw);

// The text of the value of `key`: JsonFieldText of GetJsonField.
std::string GetJsonText(std::string_view answer, std::string_view key);

}  // namespace service
