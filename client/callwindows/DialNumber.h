// The number field of the dial pad: what may be dialled, and what a paste keeps.
#pragma once

#include <string>
#include <string_view>

struct TDialNumber {
    std::string digits;   // 0-9, * and #, in order
    std::string refused;  // the first character that is not allowed, empty when none
};

// Drops spaces, dashes and brackets; any other character but 0-9, * and # is refused.
TDialNumber ParseDialNumber(std::string_view text);

// The digits, "*" and "#" of a pasted text; everything else is left out.
std::string PastedDigits(std::string_view text);

bool IsPadKey(char c);
