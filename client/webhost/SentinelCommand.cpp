/*
 * Recognises page commands sent as navigations. ParseSentinelUrl finds the sentinel, bounds the
 * text after it and percent-decodes it, parses it as JSON, then reads HandleID and ActID through
 * ReadInt and sParam directly. On any failure it returns Unreadable with a reason; the command is
 * assigned only after a full read.
 */
#include "client/webhost/SentinelCommand.h"

#include <nlohmann/json.hpp>

#include <climits>

#include "client/webhost/PageBridgeProtocol.h"
#include "platform/Text.h"

namespace webhost {
namespace {

// Rejects a missing key, a non-integer such as 1.5, and any value outside int's range, with a
// reason that names the key.
bool ReadInt(const nlohmann::json& object, const char* key, int& value, std::string& reason) {
    const auto it = object.find(key);
    if (it == object.end()) {
        reason = std::string("missing \"") + key + "\"";
        return false;
    }
    if (!it->is_number_integer()) {
        reason = std::string("\"") + key + "\" is not an integer";
        return false;
    }
    // Read as a signed number, one beyond the signed range would wrap to a negative value.
    const bool tooLarge = it->is_number_unsigned() &&
                          it->get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX);
    const auto v = it->get<long long>();
    if (tooLarge || v < INT_MIN || v > INT_MAX) {
        reason = std::string("\"") + key + "\" is out of range";
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

}  // namespace

std::string PercentDecodeLenient(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The test needs two characters after the %, so a trailing "%4" and "%zz" are copied
        // literally, while "%7B" becomes {.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = platform::HexDigitValue(text[i + 1]);
            const int lo = platform::HexDigitValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

SentinelParse ParseSentinelUrl(std::string_view url, TSentinelCommand& command,
                               std::string& reason) {
    // The search runs on an upper-cased copy so the sentinel matches in any case; the text is then
    // cut from the original url so that the command keeps its case.
    const std::string upper = platform::AsciiUpper(url);
    const std::size_t at = upper.find(kPageBridgeSentinel);
    if (at == std::string::npos)
        return SentinelParse::NotSentinel;
    const std::string_view raw =
        url.substr(at + std::char_traits<char>::length(kPageBridgeSentinel));
    // Each decoded byte comes from at most three characters, so raw text over three times the
    // limit cannot decode within it and is refused before decoding.
    if (raw.size() > kMaxSentinelJson * 3) {
        reason = "command text too long (" + std::to_string(raw.size()) + " bytes)";
        return SentinelParse::Unreadable;
    }
    const std::string text = PercentDecodeLenient(raw);
    if (text.size() > kMaxSentinelJson) {
        reason = "command text too long (" + std::to_string(text.size()) + " bytes)";
        return SentinelParse::Unreadable;
    }
    // With exceptions off, bad JSON yields a discarded value instead of throwing.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        reason = "not a JSON object";
        return SentinelParse::Unreadable;
    }
    TSentinelCommand parsed;
    if (!ReadInt(json, "HandleID", parsed.HandleID, reason) ||
        !ReadInt(json, "ActID", parsed.ActID, reason))
        return SentinelParse::Unreadable;
    const auto s = json.find("sParam");
    if (s == json.end()) {
        reason = "missing \"sParam\"";
        return SentinelParse::Unreadable;
    }
    if (!s->is_string()) {
        reason = "\"sParam\" is not a string";
        return SentinelParse::Unreadable;
    }
    parsed.sParam = s->get<std::string>();
    command = std::move(parsed);
    return SentinelParse::Command;
}

}  // namespace webhost
