#include "client/webhost/CallerNumber.h"

#include "platform/Text.h"

namespace webhost {

TCallerNumber ParseCallerNumberText(std::string_view text) {
    TCallerNumber out;
    const std::size_t bar = text.find('|');
    std::string number;
    if (bar == std::string_view::npos) {
        number = std::string(text);
    } else {
        number = std::string(text.substr(0, bar));
        const std::string_view rest = text.substr(bar + 1);
        const std::size_t bar2 = rest.find('|');
        std::string_view typeText = rest;
        if (bar2 != std::string_view::npos) {
            typeText = rest.substr(0, bar2);
            out.info = std::string(rest.substr(bar2 + 1));
        }
        out.type = platform::StrToIntDef(typeText, 0);
    }
    std::size_t digits = 0;
    while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9')
        ++digits;
    out.number = number.substr(0, digits);
    return out;
}

std::string GetJsonValue(std::string_view text, std::string_view key) {
    std::string_view body = text;
    if (body.size() > 2)
        body = body.substr(1, body.size() - 2);
    const std::string needle = "\"" + std::string(key) + "\":";
    const std::size_t at = body.find(needle);
    if (at == std::string_view::npos)
        return {};
    std::string_view value = body.substr(at + needle.size());
    const std::size_t comma = value.find(',');
    if (comma != std::string_view::npos)
        value = value.substr(0, comma);
    // The value's quotes; a value cut at a comma inside it has only the opening one.
    if (!value.empty() && value.front() == '"')
        value.remove_prefix(1);
    if (!value.empty() && value.back() == '"')
        value.remove_suffix(1);
    return std::string(value);
}

std::string TextBeforeBar(std::string_view text) {
    return std::string(text.substr(0, text.find('|')));
}

}  // namespace webhost
