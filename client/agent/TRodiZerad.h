// The telephony agent: the binding of the device library, the line state
// machine with the call record, call recording, and the events raised to the
// user interface. One per process; everything runs on the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/agent/AgentEvents.h"
#include "client/agent/AgentSettings.h"
#include "client/agent/AgentSignIn.h"
#include "client/agent/CallJournal.h"
#include "client/agent/CallRecord.h"
#include "client/agent/ICallNotifier.h"
#include "client/agent/LineStateMachine.h"
#include "client/agent/SimulatedSignal.h"
#include "client/agent/StateTimer.h"
#include "client/callrecords/ICallerInfoRequester.h"
#include "client/callrecords/UploadSinks.h"
#include "client/numberrules/TTelRule.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"
#include "platform/PeriodicTimer.h"

namespace agent {

// What the agent reaches outside itself. Every member may be left empty: the
// agent then goes without that collaborator (no window, no lookups, no uploads).
struct TAgentPorts {
    const platform::Clock* clock = nullptr;  // the process clock when null
    // Makes the 100 ms state timer (a Qt timer in programs, a manual one in tests).
    std::function<std::unique_ptr<platform::PeriodicTimer>()> createTimer;
    ICallNotifierFactory* notifiers = nullptr;
    callrecords::ICallerInfoRequester* callerInfo = nullptr;
    callrecords::IUploadWorkerFactory* uploadWorkers = nullptr;
    // Where the device library and DialRule.xml are; platform::ProgramFolder() when empty.
    std::string programFolder;
};

class TRodiZerad : private ILineSteps {
  public:
    static constexpr int kLoginSignedIn = TAgentSignIn::kSignedIn;

    explicit TRodiZerad(TAgentPorts ports = {});
    ~TRodiZerad() override;
    TRodiZerad(const TRodiZerad&) = delete;
    TRodiZerad& operator=(const TRodiZerad&) = delete;

    // --- Set-up and settings ---
    // Resets the counters, reads the settings, creates the state timer and the
    // notification window (moved out of sight). Once, from the login window.
    void InitAgent();
    void LoadAgentSettings();
    void ReloadSettings() { LoadAgentSettings(); }
    void SetWarnEnabled(bool enabled);

    // --- Device ---
    // Loads the device library from the program folder, binds it and opens
    // the device. 1 opened, -1 no channel, -2 library not loaded, -3 error.
    int InitDevice();
    // The device steps of a completed sign-in, once per process: bind the
    // callback, load the dial rules, open the device, start the upload
    // workers and put the line into service (state 0, or -1 until the box
    // reports in). Returns InitDevice's result, or 1 when the device was
    // opened before.
    int StartLineService();
    // The sign-in answered State 1000: signed in from now on, then StartLineService.
    void SignedIn();

    // --- Sign-in ---
    // Starts the sign-in request (M=1000) on a TTrdLogin worker; the answer
    // arrives as WM_TRD_LOGIN and is told to the host as event 11.
    // 1 started, 0 refused (signed in already, AgentID not above 0 or empty
    // password), -1 the worker could not start.
    int SetLoginEx(int AppId, int agentId, const std::string& userAccount,
                   const std::string& organization, const std::string& userName,
                   const std::string& password);
    // The request address of SetLoginEx; `r` is the millisecond part of the time.
    std::string SignInUrl(int AppId, const std::string& password, int r) const;
    // Closes the device, unloads the library and frees the upload workers.
    void CloseAgent();

    // --- The line ---
    // The receiver of the device callback: a device event with its parameter
    // and text. Unknown codes and refused texts are logged and dropped.
    void HandleEvent(int event, int param, const std::string& text);
    // Dials from the screen: each digit goes out as a tone through the device
    // (the simulator's line has none) and then into the state machine as a
    // dialled digit, as the device's own digit event would. Only while the
    // line is off-hook. Returns the number of digits sent, or -1 when nothing
    // was sent: a text that is not all DTMF digits, a line on-hook, or no
    // device to send with. A tone the device refuses ends the dialling.
    int SendDigits(const std::string& digits);
    bool IsOffHook() const;
    // The phone simulator.
    void StartDemo();
    void SimulateEvent(TSimulatedSignal kind, const std::string& text);
    // One tick of the 100 ms state timer (the platform timer calls it).
    void TimerTick();

    // --- Worker messages ---
    // OnTrdMsg of the notification window: 1124, 1136 and 1144 are handled
    // here; the sign-in messages 1134 and 1135 go to SignInMessageHandler.
    void DispatchTrdMsg(platform::Message& msg);
    // The caller-information answer (WM_TRD_CALLERINFO).
    void HandleCallerInfoAnswer(int callSeq, const std::string& answer);

    // Loads DialRule.xml from the program folder into a new rule object. A
    // file that fails to load is logged and shown, and the lists read up to
    // the failure are used.
    void LoadDialRules();

    // --- Events to the host ---
    TDevEvent OnDevEvent;
    TOnShowMain OnShowMain;
    // Receives the sign-in answers (1134) and sign-out answers (1135); the
    // agent's own handling unless the host replaces it.
    std::function<void(platform::Message&)> SignInMessageHandler;
    // Told every worker log line (1136) after it went to the text log.
    std::function<void(const std::string&)> OnWorkerLogLine;
    // Called on every state timer tick, for the sign-in's own time-out.
    std::function<void()> OnStateTick;
    // Raises an agent event; whatever the handler throws is caught and logged.
    void FireDevEvent(TAgentEventKind MyEvt, int iParam, const std::string& sParam);
    void FireDevEvent(TDeviceStatusCode status, const std::string& text);

    // --- Settings ---
    // As LoadAgentSettings read them, with the service address the host set since.
    const TAgentSettings& Settings() const { return settings_; }

    // --- The agent's state, read-only ---
    const TAgentSignIn& AgentSignIn() const { return signIn_; }
    bool IsSignedIn() const { return signIn_.IsSignedIn(); }
    const TCallRecord& Call() const { return call_; }
    TLineState LineState() const { return line_.State(); }
    bool DeviceOpened() const { return deviceOpened_; }
    bool DeviceReady() const { return deviceReady_; }
    int Channel() const { return channel_; }
    bool DemoMode() const { return demoMode_; }
    bool IsRecording() const { return recording_; }
    const numberrules::TLocalInfo& LocalInfo() const { return localInfo_; }

    // --- Set by the host ---
    // The service that the sign-in, the lookups and the uploads address.
    void SetServiceAddress(const std::string& host, int port);
    // The enterprise's nickname, sent with every call record.
    void SetEnterpriseName(const std::string& name) { signIn_.SetEnterpriseName(name); }
    // Counts the agent as signed in without a sign-in request (demos and tests).
    void AssumeSignedIn() { signIn_.MarkSignedIn(); }

    // --- Test seam: state that tests set without a real sign-in or call ---
    void SetIdentityForTests(const TAgentIdentity& identity) {
        signIn_.SetIdentityForTests(identity);
    }
    TCallRecord& CallForTests() { return call_; }

    // --- For the host and tests ---
    const TStateTimer& StateTimer() const { return stateTimer_; }
    const numberrules::TTelRule* Rules() const { return rules_.get(); }
    ICallNotifier* Notifier() const { return notifier_.get(); }
    callrecords::ICallLogSink* CallLogWorker() const { return callLogWorker_.get(); }
    callrecords::IVocFileSink* VocFileWorker() const { return vocFileWorker_.get(); }
    std::string ProgramFolder() const;

  private:
    // Recording (TRodiZeradRecording.cpp).
    std::string BuildVocFile();
    void StartRecord();
    void StopRecord();
    // The steps of the line state machine (TRodiZeradLine.cpp).
    void WaitForDevice() override;
    void ReportNoDevice() override;
    void NewCallReset() override;
    void FirstCallerId(const std::string& number) override;
    void FirstRing() override;
    void NextRing() override;
    void LaterCallerId(const std::string& number) override;
    void MissedCall() override;
    bool Lifted() override;
    bool IsOutsideLinePrefix(const std::string& digit) const override;
    void DigitDialled(const std::string& digit) override;
    void HungUp() override;
    bool OutsideDigit(const std::string& digit) override;
    void DialComplete() override;
    bool ExtensionDigit(const std::string& digit) override;
    void ExtensionComplete() override;
    void TalkStarted() override;
    void TalkEnded() override;
    void CallerIdReceived(const std::string& number);
    void RingReceived();
    void DeviceStatusChanged(int status, const std::string& text);
    void StartCallerInfoLookup(const std::string& number);
    void StartUploadWorkers();
    // The call journal (TRodiZeradCallJournal.cpp).
    callrecords::TTalkInfo CallRecord(const std::string& callerId, int talkType) const;
    void JournalCall(TCallPhase phase);
    void HandOverCall(const callrecords::TTalkInfo& info, bool withRecording);
    void SubmitCallRecords(const std::optional<callrecords::TTalkInfo>& callLog,
                           const std::optional<callrecords::TVocFileInfo>& recording);
    void ForgetUnfinishedCall();
    void RefreshCallJournal();
    void RecoverCalls(const TJournalledCalls& leftover);
    void RemoveHandedOverCalls();
    void ReportCallJournal(bool written, const std::string& error);
    void EnsureNotifier();
    void ArmTimer(int ms);
    void StartPlatformTimer();
    ICallNotifier& Warn();
    platform::DateTime Now() const;

    TAgentPorts ports_;
    TAgentSettings settings_;
    bool closed_ = false;
    TAgentSignIn signIn_;
    TCallRecord call_;
    TLineStateMachine line_{*this};
    bool deviceOpened_ = false;
    bool deviceReady_ = false;
    int channel_ = 0;
    bool demoMode_ = false;
    bool recording_ = false;
    numberrules::TLocalInfo localInfo_;
    bool inTick_ = false;
    const platform::Clock& clock_;
    std::unique_ptr<platform::PeriodicTimer> timer_;
    TStateTimer stateTimer_;
    std::unique_ptr<ICallNotifier> notifier_;
    std::unique_ptr<numberrules::TTelRule> rules_;
    std::unique_ptr<callrecords::ICallLogSink> callLogWorker_;
    std::unique_ptr<callrecords::IVocFileSink> vocFileWorker_;
    std::unique_ptr<TCallJournal> callJournal_;
    std::uint64_t journalId_ = 0;  // the current call's journal entry; 0 none
    TCallPhase journalPhase_ = TCallPhase::Ringing;
    platform::DateTime journalWrittenAt_;
    platform::DateTime journalCheckedAt_;
    std::vector<std::uint64_t> handedOver_;  // in the queues' memory, not yet on their disk
    bool journalFailing_ = false;
};

}  // namespace agent
