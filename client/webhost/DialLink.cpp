/*
 * Recognises tel: and callto: addresses in any case and returns their decoded number.
 */
#include "client/webhost/DialLink.h"

#include "client/webhost/SentinelCommand.h"
#include "platform/Text.h"

namespace webhost {

std::optional<std::string> DialLinkNumber(std::string_view url) {
    for (std::string_view scheme : {"tel:", "callto:"}) {
        // substr(0, n) on a shorter url returns the whole url, so a short address simply fails the
        // comparison.
        if (platform::AsciiLower(url.substr(0, scheme.size())) == scheme) {
            std::string_view rest = url.substr(scheme.size());
            if (rest.starts_with("//"))
                rest.remove_prefix(2);
            return PercentDecodeLenient(rest.substr(0, rest.find_first_of(";?")));
        }
    }
    return std::nullopt;
}

}  // namespace webhost
