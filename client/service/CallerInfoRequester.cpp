/*
 * Starts a caller-information look-up by constructing a TTrdGetCallerInfo from the request's
 * fields and the stored timeouts. Any std::exception it throws is logged rather than propagated.
 */
#include "client/service/CallerInfoRequester.h"

#include <exception>

#include "client/core/TxtLog.h"
#include "client/service/TTrdGetCallerInfo.h"

namespace service {

using callrecords::TCallerInfoRequest;
using core::LogError;

void TCallerInfoRequester::RequestCallerInfo(const TCallerInfoRequest& request) {
    try {
        TTrdGetCallerInfo(request.Host, request.Port, request.AgentID, request.Number,
                          request.CallSeq, request.ReplyTo, timeouts_);
    } catch (const std::exception& e) {
        LogError(std::string("取云电话本异常:") + e.what());
    }
}

}  // namespace service
