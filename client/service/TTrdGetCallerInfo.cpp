/*
 * Looks up caller information for a number on a one-shot thread. It always posts the answer, empty
 * after any failure, together with the caller's sequence number.
 */
#include "client/service/TTrdGetCallerInfo.h"

#include <exception>

#include "client/service/ApiQuery.h"
#include "client/service/OneShotThread.h"
#include "client/service/UploadWakeups.h"
#include "client/service/WindowMessages.h"
#include "client/service/WorkerLog.h"
#include "client/service/WorkerShared.h"

namespace service {

std::string TTrdGetCallerInfo::BuildUrl(const std::string& host, int port, int agentId,
                                        const std::string& number, const std::string& signInGuid) {
    return TApiQuery(1001, "AgentID", std::to_string(agentId))
        .add("TeleNumber", number)
        .add("Guid", signInGuid)
        .url(host, port);
}

TTrdGetCallerInfo::TTrdGetCallerInfo(std::string host, int port, int agentId, std::string number,
                                     int sequence, platform::TargetHandle target,
                                     THttpTimeouts timeouts) {
    // The sign-in GUID is read here on the constructing thread, so the request carries the GUID
    // that was current when the look-up started.
    std::string url = BuildUrl(host, port, agentId, number, SignInGuid());
    StartOneShotThread([url = std::move(url), sequence, target, timeouts] {
        std::string answer;
        try {
            THttpResult result = HttpRequest(url, timeouts);
            if (result.code == 1) {
                // A 200 answer shows that the service answers again, so the upload workers are
                // woken. The text is passed on for any status once transport succeeded.
                if (result.status == 200)
                    WakeUploadWorkers();  // the service answers again
                answer = std::move(result.text);
            } else {
                LogWorkerError("取云电话本操作异常<" + std::to_string(result.code) +
                               ">:" + result.text);
            }
        } catch (const std::exception& e) {
            // Clearing keeps the rule that every failure posts an empty answer.
            answer.clear();
            LogWorkerError(std::string("取云电话本异常:") + e.what());
        }
        platform::PostTextMessage(target, WM_TRD_CALLERINFO, sequence, std::move(answer));
    });
}

}  // namespace service
