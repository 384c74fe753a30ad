// The agent events (OnDevEvent) and the status texts they carry.
#pragma once

#include <functional>
#include <string>

namespace agent {

// MyEvt: what an agent event tells. The numbers are those of the logs and of
// quorvel-cli's event lines.
enum class TAgentEventKind : int {
    DeviceStatus = 1,  // iParam: a TDeviceStatusCode
    Ring = 2,          // RingCount, TelNo
    Number = 3,        // NumberKind, number text
    CallerInfo = 4,    // 0, answer text
    OffHook = 5,       // CallType (2), ""
    Recording = 6,     // 0, GuidCall|VocFileName
    HangUp = 7,        // CallType, ""
    Digit = 8,         // CallType, the digit
    Missed = 9,        // RingCount, TelNo
    TalkStarted = 10,  // CallType, RawNumber|GuidCall
    SignIn = 11,       // State, answer
    SignOut = 12,      // AgentID, State
};

// iParam of a DeviceStatus event: the agent's own statuses, and a device
// status s as DeviceBase + s.
enum class TDeviceStatusCode : int {
    InitStart = 10,
    LoadFailed = 15,
    NoChannel = 16,
    InitError = 17,
    NoVocFileName = 18,
    RecordFailed = 19,
    DeviceBase = 100,
    Unplugged = 100,
    Plugged = 101,
    Closed = 102,
    Failure = 103,
    Alarm = 104,
};

// The number by which an event kind or status is logged and printed.
constexpr int EventCode(TAgentEventKind kind) {
    return static_cast<int>(kind);
}
constexpr int EventCode(TDeviceStatusCode status) {
    return static_cast<int>(status);
}

// One agent event: (MyEvt, iParam, sParam).
struct TAgentEvent {
    TAgentEventKind MyEvt = TAgentEventKind::DeviceStatus;
    int iParam = 0;
    std::string sParam;

    // iParam of a DeviceStatus event.
    TDeviceStatusCode Status() const { return static_cast<TDeviceStatusCode>(iParam); }
    bool operator==(const TAgentEvent&) const = default;
};

using TDevEvent = std::function<void(const TAgentEvent&)>;
using TOnShowMain = std::function<void()>;

inline constexpr const char* kTextInitStart = "准备初始化设备";
inline constexpr const char* kTextLoadFailed = "装载虚设备Dll失败";
inline constexpr const char* kTextNoChannel = "通道总数为0错误";
inline constexpr const char* kTextWaitForBox = "初始化失败,请重新插入Tallisk盒";
inline constexpr const char* kTextNoDevOpen = "Dll_DevOpen 函数不存在.";
inline constexpr const char* kTextNoVocFileName = "录音文件名为空";
inline constexpr const char* kTextRecordFailed = "设备层启动录音失败";

}  // namespace agent
