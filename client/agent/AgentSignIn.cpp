/*
 * Builds and sends the agent's sign-in request and turns the posted answers into SignIn and
 * SignOut events. Start records the identity, bumps loginSeq_ and hands the URL to a TTrdLogin
 * worker that posts its answer to `window`. HandleMessage routes that answer by message number,
 * and only an answer whose sequence equals the current loginSeq_ raises an event. An answer with
 * State 1000 also runs the signedIn callback.
 */
#include "client/agent/AgentSignIn.h"

#include <exception>

#include "client/agent/OrgCodes.h"
#include "client/core/TxtLog.h"
#include "client/service/ApiQuery.h"
#include "client/service/ApiSignature.h"
#include "client/service/JsonField.h"
#include "client/service/TTrdLogin.h"
#include "client/service/WindowMessages.h"
#include "client/service/WorkerShared.h"
#include "platform/Text.h"

using service::GetJsonField;
using service::kMaskedPassword;
using service::Md5Hex;
using service::SetMessageWindow;
using service::SetSignInGuid;
using service::TApiQuery;
using service::TTrdLogin;
using service::UrlWithPasswordMasked;
using service::WM_TRD_LOGIN;
using service::WM_TRD_LOGOUT;

namespace agent {

using core::LogError;
using core::LogMsg;
using core::LogWarn;

namespace {

// The answer's "State" as an integer; -1 when it is missing or not a number.
int AnswerState(const std::string& answer) {
    // A missing field gives an empty string, which also falls back to -1.
    return platform::StrToIntDef(GetJsonField(answer, "State"), -1);
}

}  // namespace

TAgentSignIn::TAgentSignIn(RaiseEvent raise, std::function<void()> signedIn)
    : raise_(std::move(raise)), signedIn_(std::move(signedIn)) {}

void TAgentSignIn::Reset() {
    loginState_ = -1;
    loginSeq_ = 0;
}

std::string TAgentSignIn::SignInUrl(int AppId, const std::string& password, int r,
                                    const std::string& host, int port) const {
    // The password is sent only as its MD5 hex digest, and the query lists AgentID, PWD, AppId,
    // UserName, UserAccount, Organization and r in that order.
    return TApiQuery(1000, "AgentID", std::to_string(identity_.AgentID))
        .add("PWD", Md5Hex(password))
        .add("AppId", AppId)
        .add("UserName", identity_.UserName)
        .add("UserAccount", identity_.UserAccount)
        .add("Organization", identity_.Organization)
        .add("r", r)
        .url(host, port);
}

int TAgentSignIn::Start(int AppId, int agentId, const std::string& userAccount,
                        const std::string& organization, const std::string& userName,
                        const std::string& password, const std::string& host, int port,
                        platform::TargetHandle window, const platform::DateTime& now) {
    // This runs before any refusal, so even a refused call redirects later worker answers to the
    // new window.
    SetMessageWindow(window);
    LogMsg("SetLoginEx " + std::to_string(agentId) + " " + kMaskedPassword + " " + userName + " " +
           userAccount + " " + organization);
    if (loginState_ == 1 || loginState_ == kSignedIn) {
        LogError("SetLoginEx 工号:" + std::to_string(agentId) + " 已经登录，状态：" +
                 std::to_string(loginState_) + ", 不要重复登录");
        return 0;
    }
    identity_.AgentID = agentId;
    identity_.UserName = userName;
    identity_.UserAccount = userAccount;
    identity_.Organization = organization;
    // The organization text is kept both as given and as parsed codes.
    identity_.UserFullCode = ParseOrgCodes(organization);
    // The time is stored before the checks, so a refused attempt with a bad AgentID still replaces
    // LoginTime.
    loginTime_ = now;
    if (identity_.AgentID <= 0 || password.empty()) {
        LogError("SetLogin 错误：工号或密码格式不对");
        return 0;
    }
    // r is the millisecond part of loginTime_, for example 437 for a start at 12:00:05.437.
    const std::string url = SignInUrl(AppId, password, loginTime_.msec, host, port);
    // The sequence advances before the worker starts, so an answer to any earlier request is stale
    // from here on, even if this worker fails.
    ++loginSeq_;
    LogMsg("创建登录线程 SetLoginEx (" + std::to_string(window) + ") " +
           UrlWithPasswordMasked(url));
    try {
        TTrdLogin(loginSeq_, url, window);
    } catch (const std::exception& e) {
        LogError(std::string("SetLoginEx: the sign-in worker did not start: ") + e.what());
        return -1;
    }
    return 1;
}

void TAgentSignIn::HandleMessage(platform::Message& msg) {
    // A message without its block carries no answer.
    if (!msg.payload)
        return;
    if (msg.number == WM_TRD_LOGIN)
        HandleLoginAnswer(static_cast<int>(msg.wParam), msg.text());
    else if (msg.number == WM_TRD_LOGOUT)
        HandleLogoutAnswer(static_cast<int>(msg.wParam), msg.text());
}

void TAgentSignIn::HandleLoginAnswer(int sequence, const std::string& answer) {
    // A non-numeric or missing State gives -1 and raises a SignIn event with -1.
    const int state = AnswerState(answer);
    const std::string guid = GetJsonField(answer, "GUID");
    // Also a late answer to an older request sets the GUID, but none replaces
    // the GUID of the sign-in that succeeded: the workers keep sending it.
    if (!IsSignedIn())
        SetSignInGuid(guid);
    LogMsg("登录验证结果解析:" + answer + " UserID:" + std::to_string(identity_.AgentID) +
           " GUID:" + guid + " State:" + std::to_string(state));
    // The GUID and the log line come before this check, so a stale answer is still logged.
    if (sequence != loginSeq_) {
        LogWarn("hLogin过期。这个 LOGIN 的返回是上次登录的结果");
        return;
    }
    // loginState_ is not changed here; the event carries the raw State and the whole answer text.
    raise_(TAgentEventKind::SignIn, state, answer);
    if (state == kSignedIn)
        signedIn_();
}

void TAgentSignIn::HandleLogoutAnswer(int sequence, const std::string& answer) {
    // A sign-out answer whose sequence differs from logoutSeq_ is logged and dropped without any
    // event.
    if (sequence != logoutSeq_) {
        LogWarn("hLogin过期。这个 LOGOUT 的返回是上次登出的结果");
        return;
    }
    const int state = AnswerState(answer);
    LogMsg("登出结果:" + answer + " UserID:" + std::to_string(identity_.AgentID) +
           " State:" + std::to_string(state));
    raise_(TAgentEventKind::SignOut, identity_.AgentID, std::to_string(state));
    // Only a State 1000 answer clears the GUID the workers send, sets AgentID to -1 and
    // loginState_ to 0, so IsSignedIn turns false.
    if (state == kSignedIn) {
        SetSignInGuid(std::string());
        identity_.AgentID = -1;
        loginState_ = 0;
    }
}

}  // namespace agent
