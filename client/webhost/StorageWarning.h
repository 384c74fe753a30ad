// The status bar's warning about the data folder's disk: shown while the free
// space is below what an hour of recordings needs, so that the agent hears of
// it before recordings fail, and while recordings fail. A run of failed
// recordings gives one message box.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/agent/AgentEvents.h"
#include "platform/Clock.h"

namespace webhost {

// About an hour of the box's recordings.
inline constexpr std::uint64_t kRecordingHourBytes = 200ull * 1024 * 1024;

// The bytes an unprivileged writer may still use on the folder's file system;
// nothing when that cannot be told.
std::optional<std::uint64_t> FolderFreeSpace(const std::string& folder);

class TStorageWarning {
  public:
    using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const std::string&)>;
    static constexpr std::int64_t kCheckEveryMs = 10000;

    // `folder`: the folder whose space is looked at every 10 s; empty: the data folder.
    explicit TStorageWarning(std::string folder = {}, FreeSpaceProbe probe = FolderFreeSpace);

    // Looks at the free space when due; true when Text() changed.
    bool Tick(const platform::DateTime& now);
    // An agent event: a recording that failed (status 18 or 19) or that
    // started (event 6); true when Text() changed.
    bool AgentEvent(const agent::TAgentEvent& event);

    // The warning; empty when there is nothing to warn about.
    const std::string& Text() const { return text_; }

  private:
    bool Update();

    std::string folder_;
    FreeSpaceProbe probe_;
    std::optional<platform::DateTime> checkedAt_;
    std::optional<std::uint64_t> free_;
    bool recordingFailing_ = false;
    std::string text_;
};

}  // namespace webhost
