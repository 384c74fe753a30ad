/*
 * Normalises the texts that come from the line and checks whether a text is one DTMF key.
 */
#include "client/agent/LineInput.h"

#include "platform/Text.h"

namespace agent {

std::string CleanLineText(std::string_view text, std::string& note) {
    std::string out;
    if (platform::IsValidUtf8(text)) {
        out.assign(text);
    } else {
        out = platform::SanitizeUtf8(text);
        note = "invalid UTF-8 replaced";
    }
    if (out.size() > kMaxLineTextLength) {
        std::size_t cut = kMaxLineTextLength;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut steps back onto a lead
        // byte. A 3-byte character at bytes 127 to 129 gives a cut of 127, and 127 bytes are kept.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
        if (!note.empty())
            note += ", ";
        // The first size is that of the input text, before any replacement changed its length.
        note +=
            "cut from " + std::to_string(text.size()) + " bytes to " + std::to_string(out.size());
    }
    return out;
}

bool IsDtmfDigit(std::string_view text) {
    if (text.size() != 1)
        return false;
    const char c = text[0];
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || (c >= 'A' && c <= 'D') ||
           (c >= 'a' && c <= 'd');
}

}  // namespace agent
