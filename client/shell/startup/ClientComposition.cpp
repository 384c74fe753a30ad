/*
 * Builds the agent from the options, supplying a headless notifier factory when none is given.
 * Shutdown then takes it down in a fixed order, only once.
 */
#include "client/shell/startup/ClientComposition.h"

#include "client/service/WorkerLog.h"
#include "client/service/WorkerShared.h"
#include "client/shell/startup/HeadlessNotifier.h"

using agent::TAgentPorts;
using agent::TRodiZerad;
using service::DetachWorkerLog;
using service::SetClosing;
using service::WaitForOneShotWorkers;

namespace shell {

TClientComposition::TClientComposition(TCompositionOptions options) {
    if (!options.notifiers) {
        // With no notifier factory given, options.loop must not be null, because it is
        // dereferenced here.
        ownNotifiers_ = std::make_unique<HeadlessNotifierFactory>(*options.loop);
        options.notifiers = ownNotifiers_.get();
    }
    TAgentPorts ports;
    ports.createTimer = std::move(options.createTimer);
    ports.notifiers = options.notifiers;
    ports.programFolder = options.programFolder;
    // Without services, the ports keep their own defaults for caller information and upload
    // workers.
    if (options.withServices) {
        ports.callerInfo = &callerInfo_;
        ports.uploadWorkers = &uploadWorkers_;
    }
    agent_ = std::make_unique<TRodiZerad>(std::move(ports));
}

TClientComposition::~TClientComposition() {
    Shutdown();
}

void TClientComposition::Shutdown(int waitForWorkersMs) {
    if (shutDown_)
        return;
    // The flag is set before any step, so a second call, including the destructor's, returns at
    // once.
    shutDown_ = true;
    SetClosing();
    agent_->CloseAgent();
    // The agent is freed before waiting on the one-shot workers, and the worker log is detached
    // only after they finish or the wait ends.
    agent_.reset();
    WaitForOneShotWorkers(waitForWorkersMs);
    DetachWorkerLog();
}

}  // namespace shell
