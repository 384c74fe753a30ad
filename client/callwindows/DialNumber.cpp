/*
 * Turns dial-pad text into the keys that go out. Keys is the shared scanner: it keeps 0-9, * and
 * #, drops characters the given separator test accepts and stops at the first other character with
 * a refusal. Handed-over numbers then pass through the '+' and country-code rewriting, with
 * ChineseNationalForm choosing between a bare mobile or network number and a trunk 0.
 */
#include "client/callwindows/DialNumber.h"

#include "client/numberrules/TTelRule.h"
#include "platform/Text.h"

namespace callwindows {

using numberrules::TTelAttr;
using numberrules::TTelRule;

bool IsPadKey(char c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#';
}

namespace {

bool IsTypedSeparator(char c) {
    return c == ' ' || c == '-' || c == '(' || c == ')' || c == '[' || c == ']';
}

bool IsVisualSeparator(char c) {
    return IsTypedSeparator(c) || c == '.' || c == '\t';
}

// The UTF-8 character that starts at `i`, or the byte when it starts none.
std::string CharacterAt(std::string_view text, std::size_t i) {
    std::size_t end = i + 1;
    // Continuation bytes match 10xxxxxx, so a multi-byte character is taken whole.
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return platform::SanitizeUtf8(text.substr(i, end - i));
}

TDialNumber Refused(std::string_view text, std::size_t i) {
    TDialNumber result;
    result.refused = CharacterAt(text, i);
    result.error = "号码中有不能拨出的字符 \"" + result.refused + "\"";
    return result;
}

// The pad keys of `text` with the separators dropped, or the refusal of the
// first other character. A "+" is kept where `plusAt0` allows it.
TDialNumber Keys(std::string_view text, bool (*isSeparator)(char), bool plusAt0) {
    TDialNumber result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '+' is kept only before any other key: "++1" and "1+2" are refused.
        if (IsPadKey(c) || (plusAt0 && c == '+' && result.digits.empty()))
            result.digits += c;
        else if (!isSeparator(c))
            return Refused(text, i);
    }
    return result;
}

bool AllDigits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A Chinese national significant number in the form dialled inside China.
std::string ChineseNationalForm(const std::string& nsn, const TTelRule* rules) {
    if (nsn.empty() || nsn[0] == '0')  // written with its trunk 0, as in "+86 (0)755 ..."
        return nsn;
    const bool knowsMobiles = rules && rules->MobilTelLength > 0;
    // Example without rules: nsn "75512345678" has 11 digits but begins with 7, so it is not a
    // mobile number and becomes "075512345678".
    const bool mobile = knowsMobiles
                            ? rules->MatchMobilSeg(nsn) > 0 &&
                                  nsn.size() == static_cast<std::size_t>(rules->MobilTelLength)
                            : nsn.size() == 11 && nsn[0] == '1';
    if (mobile)
        return nsn;
    if (rules) {
        TTelAttr attr;
        if (rules->MatchINet(nsn, attr) > 0)
            return nsn;  // 400 and 800 numbers have no trunk 0
    }
    return "0" + nsn;
}

}  // namespace

TDialNumber ParseDialNumber(std::string_view text) {
    return Keys(text, IsTypedSeparator, false);
}

TDialNumber NormaliseHandedOverNumber(std::string_view text, const TTelRule* rules) {
    TDialNumber result = Keys(text, IsVisualSeparator, true);
    if (!result.error.empty())
        return result;
    std::string& d = result.digits;
    // A lone "+" leaves nothing, which becomes the empty-number error below.
    if (d == "+") {
        d.clear();
    } else if (!d.empty() && d[0] == '+') {
        // After the '+' Keys can only have left digits, '*' or '#', so the refusal names the first
        // '*' or '#'.
        if (!AllDigits(std::string_view(d).substr(1)))
            return Refused(d, d.find_first_of("*#"));
        // Any other country keeps its code after 00: "+44 20" gives "004420".
        d = d.starts_with("+86") ? ChineseNationalForm(d.substr(3), rules) : "00" + d.substr(1);
    } else if (d.starts_with("0086") && AllDigits(d)) {
        d = ChineseNationalForm(d.substr(4), rules);
    }
    if (d.empty()) {
        result.error = "没有可拨的号码";
    } else if (d.size() > kMaxHandedOverDigits) {
        result.error = "号码超过 " + std::to_string(kMaxHandedOverDigits) + " 位，不能拨出";
    }
    // An error never carries digits.
    if (!result.error.empty())
        d.clear();
    return result;
}

std::string OnLine(const std::string& digits, const TDialLine& line) {
    // Example: prefix "9" and extension length 4: "1234" stays, "075512345678" becomes
    // "9075512345678".
    if (line.outsidePrefix.empty() || digits.size() <= line.extensionLength)
        return digits;
    return line.outsidePrefix + digits;
}

std::string PastedDigits(std::string_view text) {
    std::string digits;
    // Unlike ParseDialNumber nothing is refused: letters are dropped silently.
    for (char c : text) {
        if (IsPadKey(c))
            digits += c;
    }
    return digits;
}

}  // namespace callwindows
