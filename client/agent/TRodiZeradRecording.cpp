// recording_ of conversations: file names and folders, start, stop, submission.

#include "client/agent/DeviceLibrary.h"
#include "client/agent/TRodiZerad.h"
#include "client/agent/VocFileNaming.h"
#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "platform/Paths.h"

namespace agent {

using core::DataFolder;
using core::LogError;

namespace {

// True when the folder exists afterwards; otherwise logs the failure.
bool EnsureFolder(const std::string& folder) {
    if (platform::FolderExists(folder) || platform::CreateFolder(folder))
        return true;
    LogError("创建目录失败:" + folder);
    return false;
}

}  // namespace

std::string TRodiZerad::BuildVocFile() {
    const std::string dataFolder = DataFolder();
    std::string folder = dataFolder + kVocFileFolderName;
    // Without a data folder the recording would land in the working folder.
    if (dataFolder.empty()) {
        LogError("创建目录失败:" + folder);
        return std::string();
    }
    if (!EnsureFolder(folder))
        return std::string();
    folder = platform::JoinPath(folder, VocDayFolderName(call_.StartTalk));
    if (!EnsureFolder(folder))
        return std::string();
    call_.VocFileName = agent::VocFileName(call_.GuidCall, signIn_.Identity().AgentID, call_.TelNo,
                                           call_.StartTalk, call_.CallType);
    return platform::JoinPath(folder, call_.VocFileName);
}

void TRodiZerad::StartRecord() {
    // A conversation never carries the path of an earlier one.
    call_.VocFile.clear();
    if (!IsSignedIn())
        return;
    call_.VocFile = BuildVocFile();
    if (call_.VocFile.empty()) {
        FireDevEvent(TDeviceStatusCode::NoVocFileName, kTextNoVocFileName);
        return;
    }
    if (demoMode_)
        return;
    VD_RecordFile_t record = device_library::Functions().RecordFile;
    const std::int16_t status = record ? record(channel_, call_.VocFile.c_str()) : std::int16_t{-1};
    if (status != 0) {
        LogError(std::string(kTextRecordFailed) + ":" + call_.VocFile);
        FireDevEvent(TDeviceStatusCode::RecordFailed, kTextRecordFailed);
        return;
    }
    FireDevEvent(TAgentEventKind::Recording, 0, call_.GuidCall + "|" + call_.VocFileName);
    recording_ = true;
}

void TRodiZerad::StopRecord() {
    if (recording_) {
        if (VD_StopRecord_t stop = device_library::Functions().StopRecord)
            stop(channel_);
    }
    recording_ = false;
}

}  // namespace agent
