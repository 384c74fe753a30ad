/*
 * Turns agent events into tab-separated output lines and parses the sim command lines read from
 * input. FormatEventLine escapes sParam so each event stays on one line. ParseSimCommand checks
 * the sim prefix and parses and range-checks KIND before it takes TEXT.
 */
#include "AgentLineProtocol.h"

#include "platform/Text.h"

namespace cli {

std::string FormatEventLine(int myEvt, int iParam, const std::string& sParam) {
    // For example, event 5, iParam 0 and sParam a<TAB>b give 5<TAB>0<TAB>a\tb.
    std::string line = std::to_string(myEvt) + '\t' + std::to_string(iParam) + '\t';
    for (char c : sParam) {
        switch (c) {
            // Backslashes are doubled first, so a literal \t in sParam comes out as \\t and stays
            // distinct from an escaped tab.
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
        }
    }
    return line;
}

bool ParseSimCommand(const std::string& raw, int& kind, std::string& text, std::string& error) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // A line shorter than four characters also compares unequal here and is refused.
    if (line.compare(0, 4, "sim ") != 0) {
        error = "not a \"sim KIND TEXT\" line";
        return false;
    }
    // The search starts at index 4, so KIND runs up to the next space. For sim 12 hi there, KIND
    // is 12 and TEXT is hi there.
    const std::size_t kindEnd = line.find(' ', 4);
    const std::string kindText =
        line.substr(4, kindEnd == std::string::npos ? std::string::npos : kindEnd - 4);
    const auto value = platform::ParseInt64(kindText);
    // The character check refuses forms such as +5, which ParseInt64 might accept. The bound of
    // plus or minus 1,000,000 keeps the cast to int exact. A doubled space, as in sim  3, leaves
    // KIND empty and is refused.
    if (kindText.empty() || !value || *value < -1000000 || *value > 1000000 ||
        kindText.find_first_not_of("-0123456789") != std::string::npos) {
        error = "KIND \"" + kindText + "\" is not a number";
        return false;
    }
    kind = static_cast<int>(*value);
    text = kindEnd == std::string::npos ? std::string() : line.substr(kindEnd + 1);
    return true;
}

}  // namespace cli
