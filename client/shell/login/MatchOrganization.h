// The organisation check of the application sign-in.
#pragma once

#include <string>

namespace shell {

// Tests the "|"-separated organisation list against the enterprise nickname.
// An item's name is its text before the first "_"; names compare trimmed and
// ignoring ASCII case. On a match at item k the list keeps items k..end; with
// no match it keeps the last item. Returns whether an item matched.
bool MatchOrganization(const std::string& nickName, std::string& organization);

}  // namespace shell
