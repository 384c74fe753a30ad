// Telephone links in pages: a navigation to a tel: or callto: address asks the
// client to dial, and never leaves the page for the system's handler.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webhost {

// The number of a "tel:" or "callto:" address (the scheme in any case): the
// text after the scheme, without the "//" of "callto://", cut before its
// parameters (";" or "?") and percent-decoded once. Nothing for any other
// address. The number is not checked here: the dial pad does that.
std::optional<std::string> DialLinkNumber(std::string_view url);

}  // namespace webhost
