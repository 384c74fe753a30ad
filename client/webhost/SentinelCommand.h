// Commands that pages send by navigating to the sentinel address.
#pragma once

#include <string>
#include <string_view>

namespace webhost {

inline constexpr int kActWorkEnd = 1;
inline constexpr int kActPlayRecording = 2;
inline constexpr int kActPageReady = 3;

struct TSentinelCommand {
    int HandleID = 0;
    int ActID = 0;
    std::string sParam;
};

enum class SentinelParse {
    NotSentinel,  // an ordinary navigation
    Command,      // a command that was read
    Unreadable,   // the sentinel with text that is no command; `reason` says why
};

// The JSON text after the sentinel may be at most this long.
inline constexpr std::size_t kMaxSentinelJson = 64 * 1024;

// Finds the sentinel in the URL whatever its case, percent-decodes the text after it once
// and reads {"HandleID":int,"ActID":int,"sParam":string}.
SentinelParse ParseSentinelUrl(std::string_view url, TSentinelCommand& command,
                               std::string& reason);

// %XX decoded once; a "%" without two hexadecimal digits stays as it is.
std::string PercentDecodeLenient(std::string_view text);

}  // namespace webhost
