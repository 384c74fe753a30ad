// The line state machine, the call record and the caller-information answer.
#include <exception>

#include "client/agent/NumberClassification.h"
#include "client/agent/TRodiZerad.h"
#include "client/callrecords/CallTypeName.h"
#include "client/core/TxtLog.h"
#include "client/service/JsonField.h"
#include "platform/Text.h"

using service::GetJsonField;
using service::GetJsonText;

namespace agent {

using callrecords::CallTypeName;
using callrecords::kCallTypeIncoming;
using callrecords::kCallTypeMissed;
using callrecords::kCallTypeNone;
using callrecords::kCallTypeOutgoing;
using callrecords::TCallerInfoRequest;
using core::LogError;
using core::LogMsg;

namespace {

// Timer lengths in milliseconds: waiting for the device, the gap between rings before a call
// counts as missed, and the pause after a dialled digit.
constexpr int kWaitDeviceMs = 10000;
constexpr int kRingTimeoutMs = 6000;
constexpr int kDialTimeoutMs = 10000;
constexpr const char* kInsideLine = "内线";

bool BeginsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string DateTimeText(const platform::DateTime& t) {
    return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
}

}  // namespace

void TRodiZerad::WaitForDevice() {
    ArmTimer(kWaitDeviceMs);
}

void TRodiZerad::ReportNoDevice() {
    FireDevEvent(TDeviceStatusCode::NoChannel, kTextWaitForBox);
}

// The caller ID came before any ring, so the ring timeout is armed here; a call that never rings
// still times out.
void TRodiZerad::FirstCallerId(const std::string& number) {
    call_.CallType = kCallTypeIncoming;
    call_.GuidCall = platform::NewGuidString();
    CallerIdReceived(number);
    ArmTimer(kRingTimeoutMs);
    JournalCall(TCallPhase::Ringing);
}

// NextRing raises RingCount from the 0 set by NewCallReset to 1, so RingReceived treats it as the
// first ring.
void TRodiZerad::FirstRing() {
    call_.GuidCall = platform::NewGuidString();
    call_.CallType = kCallTypeIncoming;
    NextRing();
}

void TRodiZerad::NextRing() {
    ++call_.RingCount;
    RingReceived();
    JournalCall(TCallPhase::Ringing);
}

void TRodiZerad::LaterCallerId(const std::string& number) {
    CallerIdReceived(number);
    JournalCall(TCallPhase::Ringing);
}

// Returns true only when LineType is 0. Every lift starts a new GUID and clears the digits.
bool TRodiZerad::Lifted() {
    call_.GuidCall = platform::NewGuidString();
    call_.Digits.clear();
    call_.CallType = kCallTypeOutgoing;
    JournalCall(TCallPhase::Dialling);
    FireDevEvent(TAgentEventKind::OffHook, call_.CallType, std::string());
    return settings_.LineType == 0;
}

bool TRodiZerad::IsOutsideLinePrefix(const std::string& digit) const {
    // Only the first character of PrefixDTMF is compared: with "9", the digit "9" matches; an
    // empty prefix or digit never matches.
    return !settings_.PrefixDTMF.empty() && !digit.empty() && digit[0] == settings_.PrefixDTMF[0];
}

void TRodiZerad::DigitDialled(const std::string& digit) {
    FireDevEvent(TAgentEventKind::Digit, call_.CallType, digit);
}

void TRodiZerad::HungUp() {
    FireDevEvent(TAgentEventKind::HangUp, call_.CallType, std::string());
}

// Returns true once AdvanceDialledNumber reports the number complete; otherwise each digit re-arms
// the 10 s dial timeout.
bool TRodiZerad::OutsideDigit(const std::string& digit) {
    DigitDialled(digit);
    call_.Digits += digit;
    call_.RawNumber = call_.Digits;
    if (AdvanceDialledNumber(rules_.get(), call_.Digits, call_.TelAttr))
        return true;
    ArmTimer(kDialTimeoutMs);
    return false;
}

bool TRodiZerad::ExtensionDigit(const std::string& digit) {
    DigitDialled(digit);
    call_.Digits += digit;
    call_.NumberKind = kNumberOutgoingExtension;
    // With ExtNoLen 3, this is true after the third digit. The cast keeps a negative setting from
    // being compared as unsigned.
    return static_cast<long long>(call_.Digits.size()) >= settings_.ExtNoLen;
}

// CallSeq is raised so that a caller-information answer for the previous call is ignored. Digits
// are not cleared here; Lifted clears them.
void TRodiZerad::NewCallReset() {
    ForgetUnfinishedCall();
    ++call_.CallSeq;
    call_.RingCount = 0;
    call_.RawNumber.clear();
    call_.TelNo.clear();
    call_.CompanyName.clear();
    call_.ClientName.clear();
    call_.Corp.clear();
    call_.Province.clear();
    call_.City.clear();
    call_.urlHost.clear();
    call_.urlCaption.clear();
    call_.sNote.clear();
    call_.GuidCall.clear();
    call_.CallType = kCallTypeNone;
    call_.TelAttr = NewCallTelAttr(localInfo_, settings_.LocalTelLength);
    stateTimer_.Disarm();
}

void TRodiZerad::CallerIdReceived(const std::string& number) {
    call_.RawNumber = number;
    // With LineType 1 and PrefixCID "9", the number "95551234" becomes outside caller "5551234",
    // while "801" is an inside caller. In every other case, the number is an outside caller as
    // received.
    if (settings_.LineType == 1 && !settings_.PrefixCID.empty()) {
        if (BeginsWith(call_.RawNumber, settings_.PrefixCID)) {
            call_.NumberKind = kNumberOutsideCaller;
            call_.TelNo = call_.RawNumber.substr(settings_.PrefixCID.size());
        } else {
            // An inside caller's number carries no outside-line prefix.
            call_.TelNo = call_.RawNumber;
            call_.NumberKind = kNumberInsideCaller;
        }
    } else {
        call_.NumberKind = kNumberOutsideCaller;
        call_.TelNo = call_.RawNumber;
    }

    // Inside callers are shown as an inside line, and no lookup is started for them.
    if (call_.NumberKind == kNumberInsideCaller) {
        call_.CompanyName = kInsideLine;
        Warn().ShowIncoming(call_.TelNo);
        Warn().ShowCallerInfo(call_.TelNo, kInsideLine, "", "", "", "", "", "");
        FireDevEvent(TAgentEventKind::Number, kNumberInsideCaller, call_.TelNo);
        return;
    }

    ClassifyIncomingNumber(rules_.get(), localInfo_, call_.TelNo, call_.TelAttr);
    // A TelType 1 number is shown with the service name from the rules, and no lookup is started.
    if (call_.TelAttr.TelType == 1) {
        call_.CompanyName = call_.TelAttr.ServiceName;
        Warn().ShowCallerInfo(call_.RawNumber, call_.TelAttr.Province + call_.TelAttr.City, "",
                              call_.TelAttr.ServiceName, "", "", "", "");
        FireDevEvent(TAgentEventKind::Number, kNumberOutsideCaller,
                     NumberEventText(kNumberOutsideCaller, call_.TelNo, call_.TelAttr));
        return;
    }
    Warn().ShowIncoming(call_.RawNumber);
    FireDevEvent(TAgentEventKind::Number, kNumberOutsideCaller,
                 NumberEventText(kNumberOutsideCaller, call_.TelNo, call_.TelAttr));
    // The lookup is started only when signed in and there is a number to look up.
    if (IsSignedIn() && !call_.TelNo.empty())
        StartCallerInfoLookup(call_.TelNo);
}

void TRodiZerad::RingReceived() {
    // The first ring shows the number; later rings show only the count.
    if (call_.RingCount == 1) {
        Warn().ShowRing(call_.TelNo);
    } else {
        Warn().ShowRingCount(call_.RingCount);
    }
    ArmTimer(kRingTimeoutMs);  // missed when no further ring comes in time
    FireDevEvent(TAgentEventKind::Ring, call_.RingCount, call_.TelNo);
}

// A missed-call record is handed over only when signed in; the event fires in either case.
void TRodiZerad::MissedCall() {
    Warn().ShowMissed();
    if (IsSignedIn())
        HandOverCall(CallRecord(call_.TelNo, kCallTypeMissed), false);
    FireDevEvent(TAgentEventKind::Missed, call_.RingCount, call_.TelNo);
}

void TRodiZerad::DialComplete() {
    call_.TelNo = DialledTelNo(call_.Digits, call_.TelAttr);
    call_.NumberKind = kNumberOutgoingOutside;
    FireDevEvent(TAgentEventKind::Number, kNumberOutgoingOutside,
                 NumberEventText(kNumberOutgoingOutside, call_.TelNo, call_.TelAttr));
    // For a TelType 2 number without a leading 0, the area code is added before the lookup: "010"
    // and "5551234" become "0105551234". The Number event has already fired with the bare number.
    if (call_.TelAttr.TelType == 1) {
        call_.CompanyName = call_.TelAttr.ServiceName;
        call_.Province = call_.TelAttr.Province;
        call_.City = call_.TelAttr.City;
        Warn().ShowCallerInfo(call_.TelNo, call_.Province + call_.City, call_.TelAttr.ServiceName,
                              "", "", "", "", "");
    } else if (IsSignedIn() && !call_.TelNo.empty()) {
        if (call_.TelAttr.TelType == 2 && call_.TelNo[0] != '0')
            call_.TelNo = settings_.AreaCode + call_.TelNo;
        StartCallerInfoLookup(call_.TelNo);
    }
}

void TRodiZerad::ExtensionComplete() {
    // An extension has no prefix or rule handling, so the dialled digits serve as both numbers.
    call_.RawNumber = call_.TelNo = call_.Digits;
    call_.CompanyName = kInsideLine;
    Warn().ShowCallerInfo(call_.RawNumber, kInsideLine, "", "", "", "", "", "");
    FireDevEvent(TAgentEventKind::Number, kNumberOutgoingExtension, call_.TelNo);
}

// Disarming stops a pending ring or dial timeout from ending the call during the conversation.
// StartTalk is set before StartRecord because the day folder and file name are built from it.
void TRodiZerad::TalkStarted() {
    stateTimer_.Disarm();
    call_.StartTalk = Now();
    StartRecord();
    JournalCall(TCallPhase::Talking);
    if (call_.CallType == kCallTypeIncoming) {
        Warn().ShowAnswered();
    } else {
        Warn().ShowCallingOut(call_.RawNumber);
    }
    FireDevEvent(TAgentEventKind::TalkStarted, call_.CallType,
                 call_.RawNumber + "|" + call_.GuidCall);
}

void TRodiZerad::TalkEnded() {
    call_.EndTalk = Now();
    Warn().ShowHungUp();
    // Recording stops whether or not the agent is signed in; only the hand-over needs the sign-in,
    // and in demo mode the record is not marked for upload.
    StopRecord();
    if (!IsSignedIn())
        return;
    LogMsg("提交上传话单请求 UserID:" + std::to_string(signIn_.Identity().AgentID) +
           " CallerID:" + call_.RawNumber + " call_.CallType:" + CallTypeName(call_.CallType) +
           " call_.StartTalk:" + DateTimeText(call_.StartTalk) +
           " call_.EndTalk:" + DateTimeText(call_.EndTalk) + " call_.GuidCall:" + call_.GuidCall +
           " call_.VocFile:" + call_.VocFile + " Company:" + call_.CompanyName +
           " Name:" + call_.ClientName + " ");
    HandOverCall(CallRecord(call_.RawNumber, call_.CallType), !demoMode_);
}

// Does nothing without a caller-information port. CallSeq goes with the request so that
// HandleCallerInfoAnswer can match the answer. A failure to start is logged, and the call goes on
// without a lookup.
void TRodiZerad::StartCallerInfoLookup(const std::string& number) {
    if (!ports_.callerInfo)
        return;
    TCallerInfoRequest request;
    request.Host = settings_.Host;
    request.Port = settings_.Port;
    request.AgentID = signIn_.Identity().AgentID;
    request.Number = number;
    request.CallSeq = call_.CallSeq;
    request.ReplyTo = Warn().MessageHandle();
    try {
        ports_.callerInfo->RequestCallerInfo(request);
    } catch (const std::exception& e) {
        LogError(std::string("starting the caller-information lookup failed: ") + e.what());
    }
}

void TRodiZerad::HandleCallerInfoAnswer(int callSeq, const std::string& answer) {
    if (callSeq != call_.CallSeq)
        return;  // an earlier call's answer
    FireDevEvent(TAgentEventKind::CallerInfo, 0, answer);
    call_.Province.clear();
    call_.ClientName.clear();
    call_.CompanyName.clear();
    call_.Corp.clear();
    // An empty answer leaves the cleared fields empty and still redraws the caller information.
    if (!answer.empty()) {
        call_.Province = GetJsonText(answer, "Province");
        call_.City = GetJsonText(answer, "City");
        call_.ClientName = GetJsonText(answer, "ClientName");
        call_.CompanyName = GetJsonText(answer, "CompanyName");
        call_.Corp = GetJsonText(answer, "Corp");
        call_.urlHost = GetJsonField(answer, "urlHost");
        call_.urlCaption = GetJsonField(answer, "urlCaption");
        call_.sNote = GetJsonField(answer, "sNote");
    }
    Warn().ShowCallerInfo(call_.RawNumber, call_.Province + call_.City, call_.ClientName,
                          call_.CompanyName, call_.Corp, call_.urlHost, call_.urlCaption,
                          call_.sNote);
    // When the call has a journal entry, it is rewritten in its current phase so the entry holds
    // the looked-up details.
    if (journalId_ != 0)
        JournalCall(journalPhase_);
}

}  // namespace agent
