// The caller-number text "number|type|information".
#pragma once

#include <string>
#include <string_view>

namespace webhost {

struct TCallerNumber {
    std::string number;  // digits only
    int type = 0;
    std::string info;
};

// Splits "number|type|information" (later fields may be missing), reads the type as a decimal
// integer (0 when it is none) and cuts the number before its first non-digit.
TCallerNumber ParseCallerNumberText(std::string_view text);

// The text before the first "|", or all of it.
std::string TextBeforeBar(std::string_view text);

}  // namespace webhost
