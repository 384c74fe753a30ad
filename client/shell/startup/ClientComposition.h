// The composition root of a client process: the agent with its collaborators
// (notification windows, caller information, upload workers, timers), and the
// ordered shut-down. The desktop program and the command-line agent share it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/agent/TRodiZerad.h"
#include "client/service/CallerInfoRequester.h"
#include "client/service/UploadWorkerFactory.h"
#include "platform/MessageTarget.h"
#include "platform/PeriodicTimer.h"

namespace shell {

struct TCompositionOptions {
    platform::MessageLoop* loop = nullptr;  // the user-interface thread's loop
    // The agent's 100 ms state timer (a Qt timer in the programs).
    std::function<std::unique_ptr<platform::PeriodicTimer>()> createTimer;
    // The notification windows; a headless one with a real message target when null.
    agent::ICallNotifierFactory* notifiers = nullptr;
    std::string programFolder;  // platform::ProgramFolder() when empty
    bool withServices = true;   // caller information and the upload workers
};

class TClientComposition {
  public:
    explicit TClientComposition(TCompositionOptions options);
    ~TClientComposition();  // shuts down if that has not happened
    TClientComposition(const TClientComposition&) = delete;
    TClientComposition& operator=(const TClientComposition&) = delete;

    agent::TRodiZerad& Agent() { return *agent_; }
    bool HasAgent() const { return agent_ != nullptr; }

    // The closing flag, CloseAgent (the device closed, the queues written), the
    // agent freed, the one-shot workers awaited, the worker log detached. Runs once.
    void Shutdown(int waitForWorkersMs = 15000);
    bool IsShutDown() const { return shutDown_; }

  private:
    std::unique_ptr<agent::ICallNotifierFactory> ownNotifiers_;
    service::TCallerInfoRequester callerInfo_;
    service::TUploadWorkerFactory uploadWorkers_;
    std::unique_ptr<agent::TRodiZerad> agent_;
    bool shutDown_ = false;
};

}  // namespace shell
