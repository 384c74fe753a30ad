/*
 * Splits caller-number text on "|" into number, type and information, and keeps only the number's
 * leading digits.
 */
#include "client/webhost/CallerNumber.h"

#include "platform/Text.h"

namespace webhost {

TCallerNumber ParseCallerNumberText(std::string_view text) {
    TCallerNumber out;
    const std::size_t bar = text.find('|');
    std::string number;
    // Without a bar, the type stays 0 and the info stays empty.
    if (bar == std::string_view::npos) {
        number = std::string(text);
    } else {
        number = std::string(text.substr(0, bar));
        const std::string_view rest = text.substr(bar + 1);
        const std::size_t bar2 = rest.find('|');
        std::string_view typeText = rest;
        if (bar2 != std::string_view::npos) {
            typeText = rest.substr(0, bar2);
            // Info is everything after the second bar, any further bars included.
            out.info = std::string(rest.substr(bar2 + 1));
        }
        out.type = platform::StrToIntDef(typeText, 0);
    }
    // "+8612|3" gives an empty number, because "+" is not a digit.
    std::size_t digits = 0;
    while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9')
        ++digits;
    out.number = number.substr(0, digits);
    return out;
}

std::string TextBeforeBar(std::string_view text) {
    return std::string(text.substr(0, text.find('|')));
}

}  // namespace webhost
