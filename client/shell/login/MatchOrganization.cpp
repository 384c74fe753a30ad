/*
 * Records where each '|'-separated item starts, then compares each item's name with the trimmed
 * nickname. The list is cut in place to begin at the first matching item, or else at the last
 * item. For example, nickname "b" on "a_1|B_2|c" leaves "B_2|c", and nickname "x" leaves "c".
 */
#include "client/shell/login/MatchOrganization.h"

#include <vector>

#include "platform/Text.h"

namespace shell {

bool MatchOrganization(const std::string& nickName, std::string& organization) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < organization.size(); ++i) {
        if (organization[i] == '|')
            starts.push_back(i + 1);
    }
    const std::string nick = platform::Trim(nickName);
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : organization.size();
        const std::string item = organization.substr(starts[k], end - starts[k]);
        const std::string name = item.substr(0, item.find('_'));
        if (platform::AsciiLower(platform::Trim(name)) == platform::AsciiLower(nick)) {
            organization = organization.substr(starts[k]);
            return true;
        }
    }
    organization = organization.substr(starts.back());
    return false;
}

}  // namespace shell
