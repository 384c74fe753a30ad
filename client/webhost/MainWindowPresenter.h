// The main window's logic: every agent event becomes a log-view line, a display update, a
// pop-up page and a page event; the sign-in calls, the page commands of the main browser, the
// status display, the 100 ms timer and the exit sequence. No widget in it: TfmContainer shows
// it through IMainView.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/agent/AgentEvents.h"
#include "client/agent/SimulatedSignal.h"
#include "client/core/IMainWindow.h"
#include "client/core/IShellActions.h"
#include "client/webhost/IMainView.h"
#include "client/webhost/PageEvent.h"
#include "client/webhost/StorageWarning.h"
#include "client/webhost/TCallDialogs.h"
#include "client/webhost/WindowPlacement.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"
#include "platform/PeriodicTimer.h"

namespace agent {
class TRodiZerad;
}  // namespace agent
namespace service {
class TTrdInternetCheckConnection;
}  // namespace service

namespace webhost {

inline constexpr unsigned WM_DEV_EVENT = 1024 + 1;
// The log view keeps this many of its newest lines.
inline constexpr std::size_t kLogViewLines = 5000;

// One agent event on its way from the agent's handler to the window's message handler.
struct TMyEvent : platform::MessagePayload {
    explicit TMyEvent(agent::TAgentEvent e) : event(std::move(e)) {}
    agent::TAgentEvent event;
};

// What the composition root hands to the main window.
struct TMainWindowDeps {
    agent::TRodiZerad* agent = nullptr;
    core::IShellActions* shell = nullptr;
    platform::MessageLoop* loop = nullptr;
    const platform::Clock* clock = nullptr;  // the process clock when null
    std::function<std::unique_ptr<platform::PeriodicTimer>()> createTimer;
    // Shuts the agent down in order (the CloseAgent step of the exit).
    std::function<void()> closeAgent;
    // Starts the connectivity monitor posting to the given target; none when empty.
    std::function<std::unique_ptr<service::TTrdInternetCheckConnection>(platform::TargetHandle)>
        createMonitor;
};

class MainWindowPresenter : public core::IMainWindow, public IPopupHost {
  public:
    MainWindowPresenter(TMainWindowDeps deps, IMainView& view);
    ~MainWindowPresenter() override;
    MainWindowPresenter(const MainWindowPresenter&) = delete;
    MainWindowPresenter& operator=(const MainWindowPresenter&) = delete;

    // --- IMainWindow ---
    void SetSignInListener(SignInListener listener) override;
    void PrepareAgent(const std::string& host, int port) override;
    void SetEnterpriseNickName(const std::string& nickName) override;
    void LoginAgent(const std::string& userAccount, const std::string& password) override;
    void PrepareAppMenus() override;
    void PreparePopups() override;
    void ShowMainWindow() override;
    void ResumeConnectivityMonitor() override;
    void OpenInitialPopup() override;
    void AppendLogLine(const std::string& line) override;

    // --- Agent side ---
    // The agent's OnDevEvent: copies the event and posts it to the window.
    void RodiZeradDevEvent(const agent::TAgentEvent& event);
    // The description of one event, after acting on it.
    std::string DoDevEvent(const agent::TAgentEvent& event);
    void SimulateLineSignal(agent::TSimulatedSignal kind, const std::string& text);
    platform::TargetHandle MessageHandle() const { return target_->handle(); }

    // --- Hooks for the call windows (wired by the program) ---
    std::function<void()> OnDialPadRequested;
    // A number to dial, from a page's telephone link or the desktop, once signed in.
    std::function<void(const std::string& number)> OnDialRequested;
    // The phone simulator "电话模拟器"; the anchor gives its top-left corner for its width.
    std::function<void(const TSimulatorAnchor&)> OnPhoneSimulatorRequested;
    // Every agent event, after the window handled it.
    void AddEventObserver(agent::TDevEvent observer) { observers_.push_back(std::move(observer)); }

    // --- Page bridge ---
    void FireAppEvent(PageEvent event, const std::string& params);
    void ShowWebPage(const std::string& url);
    void ShowPopupPages();
    // Before-navigation of the main browser; true cancels.
    bool ChromBeforeBrowse(const std::string& url);

    // --- Display ---
    void ShowDialDigits(const std::string& text);
    void SetDeviceStatus(const std::string& text) { view_.SetDeviceStatus(text); }
    void SetAgentState(int state);
    void ShowCallState(int state);
    void AddUnansweredCall(int ringCount, const std::string& number);
    void ClearCallInfo();
    void ShowPhoneBookInfo(const std::string& text);
    void ParseCallerNumber(const std::string& text);
    void TimerTick();
    // The upload queues' text, when it changed; the timer runs it once a second.
    void RefreshUploadQueue();

    // --- Menu and header actions ---
    void OpenAccountCenter();
    void ShowCallRecords();
    void ShowMissedCalls();
    void ShowLogView();
    void OpenCompanyHome();
    void RequestDialPad();
    // A number to dial: handed to OnDialRequested once the sign-in has handed over to this
    // window; until then the latest one waits.
    void RequestDial(const std::string& number);
    const std::optional<std::string>& WaitingDial() const { return waitingDial_; }
    // The window's left, top and client width, and the screen's width.
    void RequestPhoneSimulator(int left, int top, int clientWidth, int screenWidth);
    void OpenSettings();
    void SetSystemAlert(bool enabled);
    void ShowAbout();
    void CheckVersion();  // "检查新版本": the agent hears the outcome
    // The close tab button; true when the tab may close.
    bool CloseTabRequested(int popupId);
    // "退出": the exit sequence in its order.
    void Exit();
    bool Exited() const { return exited_; }

    // --- Read by tests and the window ---
    const std::deque<std::string>& LogView() const { return logView_; }
    TCallDialogs* Popups() const { return popups_.get(); }
    const std::string& NumberDisplay() const { return numberDisplay_; }
    const std::string& CallerNumber() const { return callerNumber_; }
    int NumberType() const { return numberType_; }
    const std::string& CallerInfo() const { return callerInfo_; }
    int RingCounter() const { return ringCounter_; }
    bool CallerNumberFlag() const { return callerFlag_; }
    int NumberKind() const { return numberKind_; }
    int AgentState() const { return state_; }
    platform::DateTime StateStart() const { return stateStart_; }
    const std::string& PopupAddress() const { return popupAddress_; }
    const std::string& PopupPageUrl() const { return popupPageUrl_; }
    const std::string& HomeUrl() const { return homeUrl_; }
    const std::vector<std::string>& UnansweredCalls() const { return unanswered_; }
    const TUploadQueueText& UploadQueue() const { return uploadQueue_; }
    std::string CallRecordsUrl() const;
    std::string MissedCallsUrl() const;
    static std::string PlayerUrl(const std::string& vocId);

    // IPopupHost for the pop-up manager.
    std::unique_ptr<IPopupPane> CreatePopupPane(int id) override;
    bool IsMainWindowShowing() const override;
    void AppendLogView(const std::string& line) override { AppendLogLine(line); }
    bool FollowDialLink(const std::string& url) override;

  private:
    bool GateOpen() const;
    void HandleMessage(platform::Message& msg);
    void HandleDevEventMessage(const agent::TAgentEvent& event);
    std::string DeviceStatus(agent::TDeviceStatusCode status, const std::string& sParam);
    void SetNumberDisplay(const std::string& text);
    std::string DvsPageUrl(const char* page) const;

    TMainWindowDeps deps_;
    IMainView& view_;
    agent::TRodiZerad& agent_;
    const platform::Clock& clock_;
    std::unique_ptr<platform::MessageTarget> target_;
    std::unique_ptr<platform::PeriodicTimer> timer_;
    std::unique_ptr<service::TTrdInternetCheckConnection> monitor_;
    std::unique_ptr<TCallDialogs> popups_;
    SignInListener listener_;
    std::vector<agent::TDevEvent> observers_;
    TStorageWarning storage_;
    std::deque<std::string> logView_;  // the newest kLogViewLines

    std::string userAccount_;
    std::string password_;
    std::string popupPageUrl_;
    std::string homeUrl_;
    std::string popupAddress_;

    int ringCounter_ = 0;
    std::string callerNumber_;
    int numberType_ = 0;
    std::string callerInfo_;
    std::string province_, city_, corp_;
    bool callerFlag_ = false;
    int numberKind_ = 0;
    std::string numberDisplay_;

    int state_ = 6;
    platform::DateTime stateStart_;
    platform::DateTime lastVersionCheck_;
    std::vector<std::string> unanswered_;
    TUploadQueueText uploadQueue_;
    std::int64_t lastQueueRefreshMs_ = 0;
    bool exited_ = false;
    bool handedOver_ = false;  // the sign-in opened the first pop-up
    std::optional<std::string> waitingDial_;
};

}  // namespace webhost
