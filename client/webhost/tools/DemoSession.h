// A signed-in main window against the demo service, for the screenshot program and the
// benchmarks: the demo service on a free loopback port, the sign-in context of the seeded
// enterprise, and the main window signed in with its initial pop-up.
#pragma once

#include <memory>
#include <string>

#include "client/agent/TRodiZerad.h"
#include "client/core/IShellActions.h"
#include "client/webhost/windows/TfmContainer.h"
#include "platform/qt/QtMessageLoop.h"
#include "tools/demo-service/src/DemoService.h"

namespace webhost::demo_session {

class QuietShell : public core::IShellActions {
  public:
    void StartVersionCheck(core::VersionCheckAsker) override {}
    void ShowSettingsDialog() override {}
    void ShowAboutWindow() override {}
    std::string ServiceHost() const override { return "127.0.0.1"; }
    int ServicePort() const override { return 0; }
    void CloseLoginWindow() override {}
};

class DemoSession {
  public:
    // `dataFolder` holds the configuration file and the log.
    explicit DemoSession(const std::string& dataFolder);
    ~DemoSession();
    // Signs in and waits until the initial pop-up's page is ready; false on time-out.
    bool SignIn();
    bool WaitReady(int popupId, int timeoutMs = 20000);

    TfmContainer& Window() { return *window_; }
    agent::TRodiZerad& Agent() { return agent_; }
    demo::DemoService& Service() { return *service_; }

  private:
    std::unique_ptr<demo::DemoService> service_;
    agent::TRodiZerad agent_;
    QuietShell shell_;
    platform::QtMessageLoop loop_;
    std::unique_ptr<TfmContainer> window_;
};

// Keeps the event loop running until done() or the time is up.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace webhost::demo_session
