/*
 * Turns page events into their codes, names and the onKTAEvent JavaScript call that a call's page
 * runs; EscapeJsString makes the params a single-quoted literal that the page reads back
 * unchanged.
 */
#include "client/webhost/PageEvent.h"

#include <cstdio>

#include "platform/Text.h"

namespace webhost {

int PageEventCode(PageEvent event) {
    return static_cast<int>(event);
}

std::string PageEventName(PageEvent event) {
    const int code = PageEventCode(event);
    // Indexed by the enum's value, so the order must follow the declaration order of PageEvent.
    static const char* const kNames[] = {"None",   "Ring",   "CallerID", "CallInfo", "Answer",
                                         "Record", "Onhook", "Unanswer", "Offhook",  "DTMF"};
    if (code >= 0 && code <= 9)
        return kNames[code];
    // Only a value cast into the enum from outside 0..9 lands here; for example, code 12 gives
    // "<12>".
    return "<" + std::to_string(code) + ">";
}

std::string EscapeJsString(std::string_view text) {
    // Because the text is sanitised first, every byte left at 0x80 or above belongs to a valid
    // UTF-8 sequence and can be copied as it is.
    const std::string clean = platform::SanitizeUtf8(text);
    std::string out;
    out.reserve(clean.size() + 8);
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(clean[i]);
        switch (c) {
            case '\\':
                out += "\\\\";
                continue;
            case '\'':
                out += "\\'";
                continue;
            case '"':
                out += "\\\"";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        // Other controls and DEL become \x and two hex digits; for example, byte 0x01 gives \x01.
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
            continue;
        }
        // U+2028 and U+2029 end a line in older JavaScript: E2 80 A8 / E2 80 A9.
        if (c == 0xE2 && i + 2 < clean.size() && static_cast<unsigned char>(clean[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(clean[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(clean[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(clean[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string FormatPageEvent(PageEvent event, int handle, std::string_view params) {
    // Example: Ring with handle 7 and params it's gives onKTAEvent(1,7,'it\'s');.
    return "onKTAEvent(" + std::to_string(PageEventCode(event)) + "," + std::to_string(handle) +
           ",'" + EscapeJsString(params) + "');";
}

}  // namespace webhost
