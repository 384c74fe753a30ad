/*
 * Sends the sign-in URL on a one-shot thread. Only a transport success is posted, with the
 * caller's sequence, and every failure is logged instead.
 */
#include "client/service/TTrdLogin.h"

#include <exception>

#include "client/service/OneShotThread.h"
#include "client/service/WindowMessages.h"
#include "client/service/WorkerLog.h"

namespace service {

TTrdLogin::TTrdLogin(int sequence, std::string url, platform::TargetHandle target,
                     THttpTimeouts timeouts) {
    StartOneShotThread([sequence, url = std::move(url), target, timeouts] {
        try {
            THttpResult result = HttpRequest(url, timeouts);
            // On failure nothing is posted, so the target gets no WM_TRD_LOGIN for this sequence.
            if (result.code == 1) {
                platform::PostTextMessage(target, WM_TRD_LOGIN, sequence, std::move(result.text));
            } else {
                LogWorkerError("登录操作异常<" + std::to_string(result.code) + ">:" + result.text);
            }
        } catch (const std::exception& e) {
            LogWorkerError(std::string("登录异常:") + e.what());
        }
    });
}

}  // namespace service
