// The agent's way to start caller-information look-ups.
#pragma once

#include "client/callrecords/ICallerInfoRequester.h"
#include "client/service/HttpRequest.h"

namespace service {

class TCallerInfoRequester : public callrecords::ICallerInfoRequester {
  public:
    explicit TCallerInfoRequester(THttpTimeouts timeouts = {}) : timeouts_(timeouts) {}
    // Starts a TTrdGetCallerInfo; a thread that cannot start is logged.
    void RequestCallerInfo(const callrecords::TCallerInfoRequest& request) override;

  private:
    THttpTimeouts timeouts_;
};

}  // namespace service
