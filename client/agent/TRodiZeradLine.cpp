// The line state machine, the call record and the caller-information answer.
#include <exception>

#include "client/agent/NumberClassification.h"
#include "client/agent/TRodiZerad.h"
#include "client/callrecords/CallTypeName.h"
#include "client/service/JsonField.h"
#include "client/shell/TxtLog.h"
#include "platform/Text.h"

namespace {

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

void TRodiZerad::EnterState(TLineState state, const std::string& text) {
    LineState = state;
    Dispatch(TLineInput::Entered, text);
}

void TRodiZerad::Dispatch(TLineInput input, const std::string& text) {
    switch (LineState) {
        case TLineState::WaitDevice:
            if (input == TLineInput::Entered) {
                ArmTimer(kWaitDeviceMs);
            } else if (input == TLineInput::DeviceReady) {
                EnterState(TLineState::Idle);
            } else if (input == TLineInput::Timeout) {
                FireDevEvent(TDeviceStatusCode::NoChannel, kTextWaitForBox);
                EnterState(TLineState::WaitDevice);
            }
            break;

        case TLineState::Idle:
            if (input == TLineInput::Entered) {
                NewCallReset();
            } else if (input == TLineInput::Ring) {
                EnterState(TLineState::Ringing);
            } else if (input == TLineInput::CallerId) {
                EnterState(TLineState::CallerIdFirst, text);
            } else if (input == TLineInput::OffHook) {
                EnterState(TLineState::OffHook);
            }
            break;

        case TLineState::CallerIdFirst:
            if (input == TLineInput::Entered) {
                CallType = kCallTypeIncoming;
                GuidCall = platform::NewGuidString();
                CallerIdReceived(text);
                ArmTimer(kRingTimeoutMs);
                JournalCall(TCallPhase::Ringing);
            } else if (input == TLineInput::Ring) {
                EnterState(TLineState::Ringing);
            } else if (input == TLineInput::Timeout) {
                MissedCall();
                EnterState(TLineState::Idle);
            }
            break;

        case TLineState::Ringing:
            if (input == TLineInput::Entered) {
                GuidCall = platform::NewGuidString();
                CallType = kCallTypeIncoming;
                ++RingCount;
                RingReceived();
                JournalCall(TCallPhase::Ringing);
            } else if (input == TLineInput::Ring) {
                ++RingCount;
                RingReceived();
                JournalCall(TCallPhase::Ringing);
            } else if (input == TLineInput::CallerId) {
                CallerIdReceived(text);
                JournalCall(TCallPhase::Ringing);
            } else if (input == TLineInput::OffHook) {
                EnterState(TLineState::Talking);
            } else if (input == TLineInput::OnHook || input == TLineInput::Timeout) {
                MissedCall();
                EnterState(TLineState::Idle);
            }
            break;

        case TLineState::OffHook:
            if (input == TLineInput::Entered) {
                GuidCall = platform::NewGuidString();
                Digits.clear();
                CallType = kCallTypeOutgoing;
                JournalCall(TCallPhase::Dialling);
                FireDevEvent(TAgentEventKind::OffHook, CallType, std::string());
                if (LineType == 0)
                    EnterState(TLineState::DialOutside);
            } else if (input == TLineInput::Digit) {
                if (!PrefixDTMF.empty() && !text.empty() && text[0] == PrefixDTMF[0]) {
                    FireDevEvent(TAgentEventKind::Digit, CallType, text);
                    EnterState(TLineState::DialOutside);
                } else {
                    EnterState(TLineState::DialExtension, text);
                }
            } else if (input == TLineInput::OnHook) {
                FireDevEvent(TAgentEventKind::HangUp, CallType, std::string());
                EnterState(TLineState::Idle);
            }
            break;

        case TLineState::DialOutside:
            if (input == TLineInput::Digit) {
                FireDevEvent(TAgentEventKind::Digit, CallType, text);
                Digits += text;
                RawNumber = Digits;
                if (AdvanceDialledNumber(rules_.get(), Digits, TelAttr)) {
                    DialComplete();
                } else {
                    ArmTimer(kDialTimeoutMs);
                }
            } else if (input == TLineInput::Timeout) {
                DialComplete();
            } else if (input == TLineInput::OnHook) {
                FireDevEvent(TAgentEventKind::HangUp, CallType, std::string());
                EnterState(TLineState::Idle);
            }
            break;

        case TLineState::DialExtension:
            if (input == TLineInput::Entered) {
                Dispatch(TLineInput::Digit, text);
            } else if (input == TLineInput::Digit) {
                FireDevEvent(TAgentEventKind::Digit, CallType, text);
                Digits += text;
                NumberKind = kNumberOutgoingExtension;
                if (static_cast<long long>(Digits.size()) >= ExtNoLen)
                    ExtensionComplete();
            } else if (input == TLineInput::OnHook) {
                FireDevEvent(TAgentEventKind::HangUp, CallType, std::string());
                EnterState(TLineState::Idle);
            }
            break;

        case TLineState::Talking:
            if (input == TLineInput::Entered) {
                stateTimer_.Disarm();
                TalkStarted();
            } else if (input == TLineInput::Digit) {
                FireDevEvent(TAgentEventKind::Digit, CallType, text);
            } else if (input == TLineInput::OnHook) {
                TalkEnded();
                FireDevEvent(TAgentEventKind::HangUp, CallType, std::string());
                EnterState(TLineState::Idle);
            }
            break;

        default:
            break;
    }
}

void TRodiZerad::NewCallReset() {
    ForgetUnfinishedCall();
    ++CallSeq;
    RingCount = 0;
    RawNumber.clear();
    TelNo.clear();
    CompanyName.clear();
    ClientName.clear();
    Corp.clear();
    Province.clear();
    City.clear();
    urlHost.clear();
    urlCaption.clear();
    sNote.clear();
    GuidCall.clear();
    CallType = kCallTypeNone;
    TelAttr = NewCallTelAttr(LocalInfo, LocalTelLength);
    stateTimer_.Disarm();
}

void TRodiZerad::CallerIdReceived(const std::string& number) {
    RawNumber = number;
    if (LineType == 1 && !PrefixCID.empty()) {
        if (BeginsWith(RawNumber, PrefixCID)) {
            NumberKind = kNumberOutsideCaller;
            TelNo = RawNumber.substr(PrefixCID.size());
        } else {
            // An inside caller's number carries no outside-line prefix.
            TelNo = RawNumber;
            NumberKind = kNumberInsideCaller;
        }
    } else {
        NumberKind = kNumberOutsideCaller;
        TelNo = RawNumber;
    }

    if (NumberKind == kNumberInsideCaller) {
        CompanyName = kInsideLine;
        Warn().ShowIncoming(TelNo);
        Warn().ShowCallerInfo(TelNo, kInsideLine, "", "", "", "", "", "");
        FireDevEvent(TAgentEventKind::Number, kNumberInsideCaller, TelNo);
        return;
    }

    ClassifyIncomingNumber(rules_.get(), LocalInfo, TelNo, TelAttr);
    if (TelAttr.TelType == 1) {
        CompanyName = TelAttr.ServiceName;
        Warn().ShowCallerInfo(RawNumber, TelAttr.Province + TelAttr.City, "", TelAttr.ServiceName,
                              "", "", "", "");
        FireDevEvent(TAgentEventKind::Number, kNumberOutsideCaller,
                     NumberEventText(kNumberOutsideCaller, TelNo, TelAttr));
        return;
    }
    Warn().ShowIncoming(RawNumber);
    FireDevEvent(TAgentEventKind::Number, kNumberOutsideCaller,
                 NumberEventText(kNumberOutsideCaller, TelNo, TelAttr));
    if (IsSignedIn() && !TelNo.empty())
        StartCallerInfoLookup(TelNo);
}

void TRodiZerad::RingReceived() {
    if (RingCount == 1) {
        Warn().ShowRing(TelNo);
    } else {
        Warn().ShowRingCount(RingCount);
    }
    ArmTimer(kRingTimeoutMs);  // missed when no further ring comes in time
    FireDevEvent(TAgentEventKind::Ring, RingCount, TelNo);
}

void TRodiZerad::MissedCall() {
    Warn().ShowMissed();
    if (IsSignedIn())
        HandOverCall(CallRecord(TelNo, kCallTypeMissed), false);
    FireDevEvent(TAgentEventKind::Missed, RingCount, TelNo);
}

void TRodiZerad::DialComplete() {
    TelNo = DialledTelNo(Digits, TelAttr);
    NumberKind = kNumberOutgoingOutside;
    FireDevEvent(TAgentEventKind::Number, kNumberOutgoingOutside,
                 NumberEventText(kNumberOutgoingOutside, TelNo, TelAttr));
    if (TelAttr.TelType == 1) {
        CompanyName = TelAttr.ServiceName;
        Province = TelAttr.Province;
        City = TelAttr.City;
        Warn().ShowCallerInfo(TelNo, Province + City, TelAttr.ServiceName, "", "", "", "", "");
    } else if (IsSignedIn() && !TelNo.empty()) {
        if (TelAttr.TelType == 2 && TelNo[0] != '0')
            TelNo = AreaCode + TelNo;
        StartCallerInfoLookup(TelNo);
    }
    EnterState(TLineState::Talking);
}

void TRodiZerad::ExtensionComplete() {
    RawNumber = TelNo = Digits;
    CompanyName = kInsideLine;
    Warn().ShowCallerInfo(RawNumber, kInsideLine, "", "", "", "", "", "");
    FireDevEvent(TAgentEventKind::Number, kNumberOutgoingExtension, TelNo);
    EnterState(TLineState::Talking);
}

void TRodiZerad::TalkStarted() {
    StartTalk = Now();
    StartRecord();
    JournalCall(TCallPhase::Talking);
    if (CallType == kCallTypeIncoming) {
        Warn().ShowAnswered();
    } else {
        Warn().ShowCallingOut(RawNumber);
    }
    FireDevEvent(TAgentEventKind::TalkStarted, CallType, RawNumber + "|" + GuidCall);
}

void TRodiZerad::TalkEnded() {
    EndTalk = Now();
    Warn().ShowHungUp();
    StopRecord();
    if (!IsSignedIn())
        return;
    LogMsg("提交上传话单请求 UserID:" + std::to_string(AgentID) + " CallerID:" + RawNumber +
           " CallType:" + CallTypeName(CallType) + " StartTalk:" + DateTimeText(StartTalk) +
           " EndTalk:" + DateTimeText(EndTalk) + " GuidCall:" + GuidCall + " VocFile:" + VocFile +
           " Company:" + CompanyName + " Name:" + ClientName + " ");
    HandOverCall(CallRecord(RawNumber, CallType), !DemoMode);
}

void TRodiZerad::StartCallerInfoLookup(const std::string& number) {
    if (!ports_.callerInfo)
        return;
    TCallerInfoRequest request;
    request.Host = Host;
    request.Port = Port;
    request.AgentID = AgentID;
    request.Number = number;
    request.CallSeq = CallSeq;
    request.ReplyTo = Warn().MessageHandle();
    try {
        ports_.callerInfo->RequestCallerInfo(request);
    } catch (const std::exception& e) {
        LogError(std::string("starting the caller-information lookup failed: ") + e.what());
    }
}

void TRodiZerad::HandleCallerInfoAnswer(int callSeq, const std::string& answer) {
    if (callSeq != CallSeq)
        return;  // an earlier call's answer
    FireDevEvent(TAgentEventKind::CallerInfo, 0, answer);
    Province.clear();
    ClientName.clear();
    CompanyName.clear();
    Corp.clear();
    if (!answer.empty()) {
        Province = GetJsonText(answer, "Province");
        City = GetJsonText(answer, "City");
        ClientName = GetJsonText(answer, "ClientName");
        CompanyName = GetJsonText(answer, "CompanyName");
        Corp = GetJsonText(answer, "Corp");
        urlHost = GetJsonField(answer, "urlHost");
        urlCaption = GetJsonField(answer, "urlCaption");
        sNote = GetJsonField(answer, "sNote");
    }
    Warn().ShowCallerInfo(RawNumber, Province + City, ClientName, CompanyName, Corp, urlHost,
                          urlCaption, sNote);
    if (journalId_ != 0)
        JournalCall(journalPhase_);
}
