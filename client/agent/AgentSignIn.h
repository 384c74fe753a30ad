// The agent's sign-in to the telephony service (M=1000): who signs in, the
// request on a TTrdLogin worker, and the answers.
//
// A pending sign-in is not marked with a state of its own: LoginState stays -1
// until an answer with State 1000 arrives. Every Start before that sends a new
// request with the next LoginSeq, and only the answer to the latest one counts,
// so a refused or unanswered sign-in never holds up the next try and no
// time-out has to release it.
#pragma once

#include <functional>
#include <string>

#include "client/agent/AgentEvents.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"

namespace agent {

// Who the agent is signed in as.
struct TAgentIdentity {
    int AgentID = 0;
    std::string UserName;
    std::string UserAccount;
    std::string Organization;
    std::string UserFullCode;
    std::string EnterpriseName;
};

class TAgentSignIn {
  public:
    static constexpr int kSignedIn = 1000;

    // Raising an agent event, and the agent's own steps on a State 1000 answer.
    using RaiseEvent = std::function<void(TAgentEventKind, int, const std::string&)>;
    TAgentSignIn(RaiseEvent raise, std::function<void()> signedIn);

    // Forgets the sign-in's progress (the agent's set-up).
    void Reset();
    // SetLoginEx: 1 started, 0 refused (signed in already, AgentID not above 0
    // or empty password), -1 the worker could not start. The answer goes to `window`.
    int Start(int AppId, int agentId, const std::string& userAccount,
              const std::string& organization, const std::string& userName,
              const std::string& password, const std::string& host, int port,
              platform::TargetHandle window, const platform::DateTime& now);
    // The request address; `r` is the millisecond part of the time.
    std::string SignInUrl(int AppId, const std::string& password, int r, const std::string& host,
                          int port) const;
    // A sign-in (1134) or sign-out (1135) answer.
    void HandleMessage(platform::Message& msg);
    // Signed in from now on (an answer with State 1000, or a host that counts
    // the agent as signed in without a request).
    void MarkSignedIn() { loginState_ = kSignedIn; }
    void SetEnterpriseName(const std::string& name) { identity_.EnterpriseName = name; }
    // For tests that need an identity without a sign-in request.
    void SetIdentityForTests(const TAgentIdentity& identity) { identity_ = identity; }

    const TAgentIdentity& Identity() const { return identity_; }
    int LoginSeq() const { return loginSeq_; }
    int LoginState() const { return loginState_; }
    const platform::DateTime& LoginTime() const { return loginTime_; }
    bool IsSignedIn() const { return loginState_ == kSignedIn; }

  private:
    void HandleLoginAnswer(int sequence, const std::string& answer);
    void HandleLogoutAnswer(int sequence, const std::string& answer);

    RaiseEvent raise_;
    std::function<void()> signedIn_;
    TAgentIdentity identity_;
    int loginSeq_ = 0;
    int loginState_ = -1;  // 1000 signed in
    platform::DateTime loginTime_;
    int logoutSeq_ = 0;  // no sign-out request exists, so it stays 0
};

}  // namespace agent
