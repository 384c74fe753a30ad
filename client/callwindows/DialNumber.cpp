#include "client/callwindows/DialNumber.h"

#include "platform/Text.h"

bool IsPadKey(char c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#';
}

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '-' || c == '(' || c == ')' || c == '[' || c == ']';
}

// The UTF-8 character that starts at `i`, or the byte when it starts none.
std::string CharacterAt(std::string_view text, std::size_t i) {
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return platform::SanitizeUtf8(text.substr(i, end - i));
}

}  // namespace

TDialNumber ParseDialNumber(std::string_view text) {
    TDialNumber result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsPadKey(c)) {
            result.digits += c;
        } else if (!IsSeparator(c)) {
            result.refused = CharacterAt(text, i);
            result.digits.clear();
            return result;
        }
    }
    return result;
}

std::string PastedDigits(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (IsPadKey(c))
            digits += c;
    }
    return digits;
}
