// The device library: loading, opening, status events, the device steps of
// the sign-in, the dial rules, and closing at exit.
#include <exception>
#include <stdexcept>

#include "client/agent/DeviceLibrary.h"
#include "client/agent/DeviceSignal.h"
#include "client/agent/LineInput.h"
#include "client/agent/TRodiZerad.h"
#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace agent {

using core::DataFolder;
using core::LogError;
using core::LogRun;
using core::LogWarn;
using numberrules::kDialRuleFileName;
using numberrules::TRuleLoadResult;
using numberrules::TTelRule;

namespace {

// Closes a device that was opened and unloads its library.
void CloseLoadedLibrary(bool deviceOpenCalled) {
    // Returns at once when no library is loaded, so start-up, the failure path and exit can all
    // call this without checking first.
    if (!device_library::IsLoaded())
        return;
    // VD_DevClose is called only when the caller says DevOpen was reached and the pointer was
    // resolved; otherwise the library is just unloaded.
    if (deviceOpenCalled) {
        if (VD_DevClose_t close = device_library::Functions().DevClose)
            close();
    }
    // Unloading comes after the close call, because the close pointer points into the library's
    // code.
    device_library::Unload();
}

// Casts the untyped address from device_library::Resolve to the function-pointer type F; callers
// treat a null result as a missing function.
template <typename F>
F ResolveAs(const char* name) {
    return reinterpret_cast<F>(device_library::Resolve(name));
}

// Device statuses beyond this would collide with other codes or overflow.
constexpr int kMaxDeviceStatus = 899;

}  // namespace

// Returns 1 when the device opened with at least one channel, -1 for no channel, -2 when the
// library could not be loaded and -3 when a step threw. step holds the last point reached, so an
// error reads like "Step:19.<message>". deviceReady_ starts false here and becomes true only from
// the plug status event.
int TRodiZerad::InitDevice() {
    deviceReady_ = false;
    int step = 1;
    FireDevEvent(TDeviceStatusCode::InitStart, kTextInitStart);
    // Tells the catch block whether VD_DevClose must be called before unloading.
    bool openCalled = false;
    try {
        // A library left loaded by an earlier attempt is closed first.
        CloseLoadedLibrary(true);
        step = 10;
        const std::string folder = ProgramFolder();
        // This reason is logged only when the folder is empty, because Load is then never called
        // to overwrite it.
        std::string reason = "the program folder is unknown";
        const bool loaded =
            !folder.empty() &&
            device_library::Load(platform::JoinPath(folder, VD_LIBRARY_FILE_NAME), reason);
        step = 11;
        if (!loaded) {
            LogError(std::string(kTextLoadFailed) + ": " + reason);
            FireDevEvent(TDeviceStatusCode::LoadFailed, kTextLoadFailed);
            // Returns without throwing, because nothing was loaded and there is nothing to unload.
            return -2;
        }
        TDeviceFunctions& f = device_library::Functions();
        f.DevOpen = ResolveAs<VD_DevOpen_t>("VD_DevOpen");
        step = 12;
        // DevOpen is the only function whose absence fails at this point; the others may stay null
        // and are checked where they are used.
        if (!f.DevOpen)
            throw std::runtime_error(kTextNoDevOpen);
        f.DevClose = ResolveAs<VD_DevClose_t>("VD_DevClose");
        step = 13;
        f.GetDevInfo = ResolveAs<VD_GetDevInfo_t>("VD_GetDevInfo");
        step = 14;
        f.GetChannel = ResolveAs<VD_GetChannel_t>("VD_GetChannel");
        step = 15;
        f.RecordFile = ResolveAs<VD_RecordFile_t>("VD_RecordFile");
        step = 16;
        f.StopRecord = ResolveAs<VD_StopRecord_t>("VD_StopRecord");
        f.SendDTMF = ResolveAs<VD_SendDTMF_t>("VD_SendDTMF");
        step = 17;
        f.Show = ResolveAs<VD_Show_t>("VD_Show");
        step = 18;
        // Set before the call, so an exception thrown from inside DevOpen still reaches
        // VD_DevClose in the catch.
        openCalled = true;
        f.DevOpen(&device_library::EventCallback);  // its status is told by the channel count
        step = 19;
        // Without VD_GetDevInfo the channel count cannot be read.
        if (!f.GetDevInfo)
            throw std::runtime_error("Dll_GetDevInfo 函数不存在.");
        VD_DevInfo& info = device_library::DevInfo();
        // Zeroing first means a GetDevInfo that fills nothing leaves channels at 0 and takes the
        // no-channel path.
        info = VD_DevInfo{};
        f.GetDevInfo(&info);
        step = 20;
        const unsigned channels = info.channels;
        step = 21;
        if (channels == 0) {
            FireDevEvent(TDeviceStatusCode::NoChannel, kTextNoChannel);
            // The library stays loaded here and deviceOpened_ stays false, so the next
            // StartLineService runs InitDevice again, which closes it first.
            return -1;
        }
        step = 22;
        // Makes later StartLineService calls return 1 without opening the device again.
        deviceOpened_ = true;
        return 1;
    } catch (const std::exception& e) {
        CloseLoadedLibrary(openCalled);
        const std::string text = "Step:" + std::to_string(step) + "." + e.what();
        LogError(text);
        FireDevEvent(TDeviceStatusCode::InitError, text);
        return -3;
    }
}

// The new rules replace rules_ even when the file reported an error. Province and city are cleared
// first so that FindLocalInfo fills them from these rules alone.
void TRodiZerad::LoadDialRules() {
    auto rules = std::make_unique<TTelRule>();
    const TRuleLoadResult result =
        rules->LoadFromFile(platform::JoinPath(ProgramFolder(), kDialRuleFileName));
    if (!result) {
        // The agent keeps what was read and goes on: a bad rule file must not
        // cost it the device.
        LogError(result.Error);
        platform::ShowMessageBox(result.Error);
    }
    rules_ = std::move(rules);
    localInfo_.Province.clear();
    localInfo_.City.clear();
    rules_->FindLocalInfo(localInfo_);
}

// Does nothing without an upload-worker factory. The journal is created and its leftover read only
// once, so later calls pass an empty leftover to RecoverCalls.
void TRodiZerad::StartUploadWorkers() {
    if (!ports_.uploadWorkers)
        return;
    // Calls an earlier run left unfinished are read before the workers start,
    // while the queues' files still name everything they were handed.
    TJournalledCalls leftover;
    if (!callJournal_) {
        callJournal_ = std::make_unique<TCallJournal>(DataFolder() + kCallJournalFile);
        int damaged = 0;
        std::string error;
        leftover = callJournal_->ReadLeftover(damaged, error);
        if (damaged > 0 || !error.empty()) {
            LogError("通话记录文件有 " + std::to_string(damaged) + " 行无法读取 " + error);
        }
        // A journal that cannot be opened is reported, but the workers are still started.
        if (!callJournal_->Open(error))
            ReportCallJournal(false, error);
    }
    try {
        // Each worker is created only when absent, so repeated starts keep the existing ones.
        if (!callLogWorker_)
            callLogWorker_ =
                ports_.uploadWorkers->CreateCallLogWorker(settings_.Host, settings_.Port);
        if (!vocFileWorker_)
            vocFileWorker_ =
                ports_.uploadWorkers->CreateVocFileWorker(settings_.Host, settings_.Port);
    } catch (const std::exception& e) {
        LogError(std::string("starting the upload workers failed: ") + e.what());
    }
    // Runs even when creating a worker threw, so leftover calls are always handed on.
    RecoverCalls(leftover);
}

// Events are bound before InitDevice because DevOpen receives the callback and may report status
// while opening. Rules load before the device so the first call can be classified. On a negative
// result the workers are not started and the line state is not entered.
int TRodiZerad::StartLineService() {
    if (deviceOpened_) {
        LogRun("设备已经初始化，不需要重新初始化");
        return 1;
    }
    device_library::BindEvents(this, [this](int event, int param, const std::string& text) {
        HandleEvent(event, param, text);
    });
    LoadDialRules();
    const int result = InitDevice();
    if (result < 0)
        return result;
    channel_ = 1;
    StartUploadWorkers();
    // Idle when the plug status arrived during InitDevice, otherwise the line waits for it.
    line_.Enter(deviceReady_ ? TLineState::Idle : TLineState::WaitDevice);
    return result;
}

void TRodiZerad::SignedIn() {
    // Marked first so that IsSignedIn already holds for the uploads and lookups that the line
    // service starts.
    signIn_.MarkSignedIn();
    StartLineService();
}

// Each teardown step has its own try block so one failure does not stop the rest. The timer goes
// first, so no timer event fires while the device and workers are being torn down.
void TRodiZerad::CloseAgent() {
    closed_ = true;
    try {
        timer_.reset();
    } catch (...) {
    }
    try {
        CloseLoadedLibrary(true);
    } catch (...) {
    }
    RemoveHandedOverCalls();
    try {
        callLogWorker_.reset();
    } catch (...) {
    }
    try {
        vocFileWorker_.reset();
    } catch (...) {
    }
    // A call still in progress stays in its journal for the next start.
    callJournal_.reset();
    // With journalId_ at 0, a late caller-information answer no longer rewrites the journal.
    journalId_ = 0;
    handedOver_.clear();
}

void TRodiZerad::DeviceStatusChanged(int status, const std::string& text) {
    // Statuses from 0 to 899 keep DeviceBase plus status inside its range; anything else is logged
    // and dropped, including any check for the plug status.
    if (status < 0 || status > kMaxDeviceStatus) {
        LogWarn("device status " + std::to_string(status) + " refused: out of range");
        return;
    }
    FireDevEvent(TAgentEventKind::DeviceStatus, EventCode(TDeviceStatusCode::DeviceBase) + status,
                 text);
    // Only the plug status sets deviceReady_; nothing in this method clears it.
    if (status == VD_STATUS_PLUGGED) {
        deviceReady_ = true;
        line_.Dispatch(TLineInput::DeviceReady, std::string());
    }
}

void TRodiZerad::HandleEvent(int event, int param, const std::string& text) {
    std::string note;
    // The text is cleaned before any use, and whatever the cleaning noted is logged.
    const std::string clean = CleanLineText(text, note);
    if (!note.empty())
        LogWarn("device event " + std::to_string(event) + ": text " + note);
    const TDeviceSignal signal = DeviceSignalOf(event);
    switch (signal.kind) {
        case TDeviceSignal::Kind::DeviceStatus:
            DeviceStatusChanged(param, clean);
            break;
        case TDeviceSignal::Kind::Line:
            // A digit event whose text is not a DTMF digit is dropped before it reaches the state
            // machine.
            if (signal.input == TLineInput::Digit && !IsDtmfDigit(clean)) {
                LogWarn("device event " + std::to_string(event) + ": refused digit \"" + clean +
                        "\"");
                break;
            }
            line_.Dispatch(signal.input, clean);
            break;
        case TDeviceSignal::Kind::Ignored:
            break;
        case TDeviceSignal::Kind::Unknown:
            LogWarn("device event " + std::to_string(event) + " unknown, dropped");
            break;
    }
}

}  // namespace agent
