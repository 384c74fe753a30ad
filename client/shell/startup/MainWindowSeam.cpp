/*
 * Assembles the program's main window. It fills TMainWindowDeps with the agent, the shell actions,
 * the loop, a Qt timer factory and a connectivity monitor factory, then builds the container and
 * the call windows. It wires the presenter's dial-pad, dial, simulator and event hooks to
 * TCallWindows. TMainWindow owns both objects, while window and widget are non-owning pointers
 * into the container.
 */
#include "client/shell/startup/MainWindowSeam.h"

#include "client/service/ConnectionProbe.h"
#include "client/service/TTrdInternetCheckConnection.h"
#include "client/shell/startup/CallWindows.h"
#include "client/webhost/windows/TfmContainer.h"
#include "platform/qt/QtPeriodicTimer.h"

using agent::TAgentEvent;
using agent::TRodiZerad;
using service::ConnectivityProbeAddress;
using service::TTrdInternetCheckConnection;

namespace shell {

using core::IShellActions;

TMainWindow::TMainWindow() = default;
TMainWindow::~TMainWindow() = default;
TMainWindow::TMainWindow(TMainWindow&&) noexcept = default;
TMainWindow& TMainWindow::operator=(TMainWindow&&) noexcept = default;

void TMainWindow::Exit() {
    // A default-built or moved-from TMainWindow has no container, so Exit and RequestDial do
    // nothing on it.
    if (container)
        container->Presenter().Exit();
}

void TMainWindow::RequestDial(const std::string& number) {
    if (container)
        container->Presenter().RequestDial(number);
}

TMainWindow CreateMainWindow(TRodiZerad& agent, IShellActions& shell, platform::MessageLoop& loop,
                             std::function<void()> closeAgent) {
    webhost::TMainWindowDeps deps;
    deps.agent = &agent;
    deps.shell = &shell;
    deps.loop = &loop;
    deps.createTimer = [] { return std::make_unique<platform::QtPeriodicTimer>(); };
    deps.closeAgent = std::move(closeAgent);
    // Each monitor is built for the target handle the container passes in, probing the address
    // ConnectivityProbeAddress returns.
    deps.createMonitor = [](platform::TargetHandle target) {
        return std::make_unique<TTrdInternetCheckConnection>(target, ConnectivityProbeAddress());
    };

    TMainWindow result;
    result.callWindows = std::make_unique<TCallWindows>(agent);
    result.container = std::make_unique<webhost::TfmContainer>(std::move(deps));
    webhost::MainWindowPresenter& presenter = result.container->Presenter();
    // The hooks capture this raw pointer. Moving TMainWindow moves only the unique_ptr, so the
    // pointer stays valid as long as callWindows is not reset.
    TCallWindows* calls = result.callWindows.get();
    presenter.OnDialPadRequested = [calls] { calls->OpenDialPad(); };
    presenter.OnDialRequested = [calls](const std::string& number) {
        calls->DialHandedOver(number);
    };
    presenter.OnPhoneSimulatorRequested = [calls](const webhost::TSimulatorAnchor& anchor) {
        calls->OpenPhoneSimulator(anchor);
    };
    presenter.AddEventObserver(
        [calls](const TAgentEvent& event) { calls->HandleAgentEvent(event); });
    // Both pointers refer to the heap-allocated container, so they stay valid after result is
    // returned by move.
    result.window = &presenter;
    result.widget = result.container.get();
    return result;
}

}  // namespace shell
