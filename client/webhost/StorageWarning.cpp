/*
 * Watches the data folder's free space and recording failures and reduces both to one status text.
 * Tick and AgentEvent update the state and return true only when Update finds that the text
 * changed. A failing recording outranks low space in that text.
 */
#include "client/webhost/StorageWarning.h"

#include <sys/statvfs.h>

#include "client/agent/AgentEvents.h"
#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "platform/MessageBox.h"

using agent::TAgentEvent;
using agent::TAgentEventKind;
using agent::TDeviceStatusCode;
using core::DataFolder;
using core::LogRun;
using core::LogWarn;

namespace webhost {

namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

}  // namespace

std::optional<std::uint64_t> FolderFreeSpace(const std::string& folder) {
    struct statvfs st {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return std::nullopt;
    // Counts the space open to unprivileged users: available blocks times the fragment size.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

TStorageWarning::TStorageWarning(std::string folder, FreeSpaceProbe probe)
    : folder_(std::move(folder)), probe_(std::move(probe)) {}

bool TStorageWarning::Tick(const platform::DateTime& now) {
    // A check is skipped only within kCheckEveryMs of the last one; if the clock has gone back, it
    // checks again at once.
    if (checkedAt_ && now.toMsecs() - checkedAt_->toMsecs() < kCheckEveryMs &&
        now.toMsecs() >= checkedAt_->toMsecs()) {
        return false;
    }
    checkedAt_ = now;
    const std::string folder = folder_.empty() ? DataFolder() : folder_;
    const std::optional<std::uint64_t> free = probe_ ? probe_(folder) : std::nullopt;
    const bool wasLow = free_ && *free_ < kRecordingHourBytes;
    const bool low = free && *free < kRecordingHourBytes;
    // Logs only on a change: entering low space, or leaving it with a known amount. An unknown
    // amount clears the warning without logging.
    if (low && !wasLow) {
        LogWarn("数据目录剩余空间 " + std::to_string(*free / kMegabyte) +
                " MB,不够一小时的录音:" + folder);
    } else if (wasLow && !low && free) {
        LogRun("数据目录剩余空间已恢复到 " + std::to_string(*free / kMegabyte) + " MB");
    }
    free_ = free;
    return Update();
}

bool TStorageWarning::AgentEvent(const TAgentEvent& event) {
    if (event.MyEvt == TAgentEventKind::DeviceStatus &&
        (event.Status() == TDeviceStatusCode::NoVocFileName ||
         event.Status() == TDeviceStatusCode::RecordFailed)) {
        // The message box appears once per failing run; later failures only refresh the text until
        // a Recording event clears the flag.
        if (!recordingFailing_) {
            recordingFailing_ = true;
            platform::ShowMessageBox("录音失败(" + event.sParam +
                                     "),通话照常进行,话单照常上传。请检查数据目录的磁盘空间:" +
                                     (folder_.empty() ? DataFolder() : folder_));
        }
        return Update();
    }
    if (event.MyEvt == TAgentEventKind::Recording && recordingFailing_) {
        recordingFailing_ = false;
        return Update();
    }
    return false;
}

bool TStorageWarning::Update() {
    std::string text;
    if (recordingFailing_) {
        text = "录音失败,请检查磁盘空间";
    } else if (free_ && *free_ < kRecordingHourBytes) {
        text = "磁盘空间不足:剩余 " + std::to_string(*free_ / kMegabyte) + " MB";
    }
    if (text == text_)
        return false;
    text_ = std::move(text);
    return true;
}

}  // namespace webhost
