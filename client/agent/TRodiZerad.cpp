// Set-up, settings, events to the host, the state timer and the simulator.
#include "client/agent/TRodiZerad.h"

#include <exception>

#include "client/agent/DeviceLibrary.h"
#include "client/agent/LineInput.h"
#include "client/agent/SilentCallNotifier.h"
#include "client/core/TxtLog.h"
#include "client/service/WindowMessages.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

using service::WM_SHOW_MAIN;
using service::WM_TRD_CALLERINFO;
using service::WM_TRD_LOG;
using service::WM_TRD_LOGIN;
using service::WM_TRD_LOGOUT;

namespace agent {

using core::LogError;
using core::LogWarn;
using core::ProcessLog;
using core::TTxtLog;

TRodiZerad::TRodiZerad(TAgentPorts ports)
    : ports_(std::move(ports)),
      signIn_([this](TAgentEventKind kind, int iParam,
                     const std::string& sParam) { FireDevEvent(kind, iParam, sParam); },
              [this] { SignedIn(); }),
      clock_(ports_.clock ? *ports_.clock : platform::ProcessClock()) {
    // The default handler, which the host may replace; DispatchTrdMsg calls whichever handler is
    // set.
    SignInMessageHandler = [this](platform::Message& m) { signIn_.HandleMessage(m); };
}

TRodiZerad::~TRodiZerad() {
    // Closes only if closed_ is not already set; the event binding is undone in both cases.
    if (!closed_)
        CloseAgent();
    device_library::UnbindEvents(this);
}

platform::DateTime TRodiZerad::Now() const {
    return clock_.now();
}

std::string TRodiZerad::ProgramFolder() const {
    return ports_.programFolder.empty() ? platform::ProgramFolder() : ports_.programFolder;
}

ICallNotifier& TRodiZerad::Warn() {
    // One shared do-nothing notifier stands in when there is no window, so callers of Warn never
    // check for null.
    static SilentCallNotifier none;
    return notifier_ ? *notifier_ : none;
}

void TRodiZerad::EnsureNotifier() {
    // Creates the window at most once, and only when a factory was given; its messages come back
    // through DispatchTrdMsg.
    if (notifier_ || !ports_.notifiers)
        return;
    notifier_ =
        ports_.notifiers->CreateNotifier([this](platform::Message& m) { DispatchTrdMsg(m); });
    Warn().HideWarn();
}

void TRodiZerad::InitAgent() {
    call_.CallSeq = 0;
    deviceOpened_ = false;
    signIn_.Reset();
    LoadAgentSettings();
    // Without a timer factory there is no periodic tick, so neither time-outs nor journal
    // refreshes run.
    if (ports_.createTimer) {
        timer_ = ports_.createTimer();
        if (timer_)
            timer_->start(100, [this] { TimerTick(); });
    }
    // The reset followed by EnsureNotifier gives a fresh window on every InitAgent.
    notifier_.reset();
    EnsureNotifier();
}

void TRodiZerad::SetServiceAddress(const std::string& host, int port) {
    settings_.Host = host;
    settings_.Port = port;
}

void TRodiZerad::LoadAgentSettings() {
    std::string error;
    agent::LoadAgentSettings(settings_, error);
    // The area code is copied whether or not reading reported an error.
    localInfo_.AreaCode = settings_.AreaCode;
    if (!error.empty())
        platform::ShowMessageBox(error);
}

void TRodiZerad::SetWarnEnabled(bool enabled) {
    Warn().SetEnabled(enabled);
}

void TRodiZerad::FireDevEvent(TAgentEventKind MyEvt, int iParam, const std::string& sParam) {
    if (!OnDevEvent)
        return;
    // Built before the call, so the log still names the event when the handler throws.
    const std::string what =
        "OnDevEvent(" + std::to_string(EventCode(MyEvt)) + "," + std::to_string(iParam) + ")";
    try {
        OnDevEvent(TAgentEvent{MyEvt, iParam, sParam});
    } catch (const std::exception& e) {
        LogError(what + " handler failed: " + e.what());
    } catch (...) {
        LogError(what + " handler failed");
    }
}

void TRodiZerad::FireDevEvent(TDeviceStatusCode status, const std::string& text) {
    FireDevEvent(TAgentEventKind::DeviceStatus, EventCode(status), text);
}

void TRodiZerad::ArmTimer(int ms) {
    stateTimer_.Arm(Now(), ms);
}

void TRodiZerad::TimerTick() {
    // A tick never runs inside another one, even when a handler waits in a
    // message box that keeps the event loop going.
    if (inTick_)
        return;
    inTick_ = true;
    // Expire disarms the timer, so each arming yields at most one Timeout input.
    if (stateTimer_.Expire(Now()))
        line_.Dispatch(TLineInput::Timeout, std::string());
    RefreshCallJournal();
    if (OnStateTick)
        OnStateTick();
    inTick_ = false;
}

void TRodiZerad::DispatchTrdMsg(platform::Message& msg) {
    switch (msg.number) {
        case WM_SHOW_MAIN:
            if (OnShowMain)
                OnShowMain();
            break;
        case WM_TRD_LOG:
            // The line goes to the process text log first, then to the host.
            if (TTxtLog* log = ProcessLog())
                log->WriteLog(msg.text());
            if (OnWorkerLogLine)
                OnWorkerLogLine(msg.text());
            break;
        case WM_TRD_CALLERINFO:
            // wParam is passed on as the call sequence of the answer.
            HandleCallerInfoAnswer(static_cast<int>(msg.wParam), msg.text());
            break;
        case WM_TRD_LOGIN:
        case WM_TRD_LOGOUT:
            if (SignInMessageHandler)
                SignInMessageHandler(msg);
            break;
        default:
            break;
    }
}

void TRodiZerad::StartDemo() {
    EnsureNotifier();
    if (!rules_)
        LoadDialRules();
    // The demo line uses channel 1 and starts Idle with no device; the rules load only if none
    // were loaded before.
    channel_ = 1;
    StartUploadWorkers();
    line_.Enter(TLineState::Idle);
}

void TRodiZerad::SimulateEvent(TSimulatedSignal kind, const std::string& text) {
    EnsureNotifier();
    const std::string kindText = std::to_string(static_cast<int>(kind));
    std::string note;
    // The text is cleaned before any kind is handled; a note is only logged, and the cleaned text
    // is still used.
    const std::string clean = CleanLineText(text, note);
    if (!note.empty())
        LogWarn("SimulateEvent " + kindText + ": text " + note);
    switch (kind) {
        case TSimulatedSignal::HideWarn:
            Warn().HideWarn();
            break;
        case TSimulatedSignal::OnHook:
            line_.Dispatch(TLineInput::OnHook, std::string());
            Warn().HideWarn();
            // Hanging up ends demo mode; each line signal below turns it on.
            demoMode_ = false;
            break;
        case TSimulatedSignal::CallerId:
        // Both kinds reach the state machine as the same CallerId input.
        case TSimulatedSignal::Number:
            demoMode_ = true;
            line_.Dispatch(TLineInput::CallerId, clean);
            break;
        case TSimulatedSignal::Ring:
            demoMode_ = true;
            line_.Dispatch(TLineInput::Ring, std::string());
            break;
        case TSimulatedSignal::OffHook:
            demoMode_ = true;
            line_.Dispatch(TLineInput::OffHook, std::string());
            break;
        case TSimulatedSignal::Digit:
            // A refused digit changes neither demo mode nor the line.
            if (!IsDtmfDigit(clean)) {
                LogWarn("SimulateEvent " + kindText + ": refused digit \"" + clean + "\"");
                break;
            }
            demoMode_ = true;
            line_.Dispatch(TLineInput::Digit, clean);
            break;
        default:
            LogWarn("SimulateEvent: unknown kind " + kindText);
            break;
    }
}

}  // namespace agent
