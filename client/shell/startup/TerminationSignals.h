// SIGTERM and SIGINT turned into a call on the user-interface thread.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace shell {

class TerminationSignals {
  public:
    // Installs the handlers; `onSignal` runs on the thread that owns the event loop.
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    bool installed() const { return notifier_ != nullptr; }

  private:
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onSignal_;
};

}  // namespace shell
