// The agent's side of its sign-in: the service address and the notification
// window that the answer goes to.
#include "client/agent/TRodiZerad.h"

namespace agent {

std::string TRodiZerad::SignInUrl(int AppId, const std::string& password, int r) const {
    return signIn_.SignInUrl(AppId, password, r, settings_.Host, settings_.Port);
}

int TRodiZerad::SetLoginEx(int AppId, int agentId, const std::string& userAccount,
                           const std::string& organization, const std::string& userName,
                           const std::string& password) {
    const platform::TargetHandle window = notifier_ ? notifier_->MessageHandle() : 0;
    return signIn_.Start(AppId, agentId, userAccount, organization, userName, password,
                         settings_.Host, settings_.Port, window, Now());
}

}  // namespace agent
