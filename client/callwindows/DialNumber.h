// The numbers of the dial pad: what a typed field may dial, what a paste keeps,
// and a number handed over by a link or the desktop as it is dialled on this line.
#pragma once

#include <string>
#include <string_view>

namespace numberrules {
class TTelRule;
}

namespace callwindows {

struct TDialNumber {
    std::string digits;   // 0-9, * and #, in order; empty when refused
    std::string refused;  // the first character that is not allowed, empty when none
    std::string error;    // why nothing can be dialled, for the user; empty when dialable
};

// A typed field: drops spaces, dashes and brackets; any other character but
// 0-9, * and # is refused.
TDialNumber ParseDialNumber(std::string_view text);

// Longest number handed over that is dialled.
inline constexpr std::size_t kMaxHandedOverDigits = 32;

// A number from a tel: link or the command line, as a person would dial it
// here: visual separators (spaces, dashes, dots, brackets) dropped; "+86" or
// "0086" and a Chinese number give the national form (a mobile number's
// digits, a fixed line's trunk 0 and area code; network numbers as listed in
// the rules); any other "+" number gets the international prefix 00. Letters,
// nothing to dial or more than kMaxHandedOverDigits digits give an error.
// `rules` tells mobile segments and network numbers; without it (or with no
// mobile segments) an 11-digit number that begins with 1 is a mobile number.
TDialNumber NormaliseHandedOverNumber(std::string_view text, const numberrules::TTelRule* rules);

// The line the pad dials on: behind an exchange, an outside number begins
// with the outside-line digit.
struct TDialLine {
    std::string outsidePrefix;        // empty on a direct line
    std::size_t extensionLength = 0;  // digits of an extension number
};

// `digits` as dialled on `line`: a number longer than an extension gets the
// outside-line prefix on an extension line.
std::string OnLine(const std::string& digits, const TDialLine& line);

// The digits, "*" and "#" of a pasted text; everything else is left out.
std::string PastedDigits(std::string_view text);

bool IsPadKey(char c);

}  // namespace callwindows
