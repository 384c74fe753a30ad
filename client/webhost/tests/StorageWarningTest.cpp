// The disk warning of the status bar, with a made-up free space and the fake clock.
#include "client/webhost/StorageWarning.h"

#include <gtest/gtest.h>

#include "client/agent/AgentEvents.h"
#include "platform/MessageBox.h"

using agent::EventCode;
using agent::TAgentEvent;
using agent::TAgentEventKind;
using agent::TDeviceStatusCode;

namespace webhost {
namespace {

// Tests the status-bar disk warning with a probe that returns a free space the test sets and
// counts its calls, and a clock the test moves by hand. Each tick advances the clock and tells
// whether the warning text changed; agent events for failed or started recordings change it too.
// Message boxes go to a recording port set per test, so the tests can check that low space only
// changes the text while a run of failed recordings gives one box.
constexpr std::uint64_t kMB = 1024 * 1024;

class StorageWarningTest : public ::testing::Test {
  protected:
    StorageWarningTest() : box_(std::make_shared<platform::RecordingMessageBox>()) {
        platform::SetMessageBoxPort(box_);
    }
    // Resetting the port keeps later tests from writing into this fixture's box.
    ~StorageWarningTest() override { platform::SetMessageBoxPort(nullptr); }

    // Advances the clock by `ms` and ticks; true when the text changed.
    bool TickAfter(std::int64_t ms) {
        now_ = now_.addMsecs(ms);
        return warning_.Tick(now_);
    }

    // nullopt stands for a free space that cannot be read.
    std::optional<std::uint64_t> free_ = 10000 * kMB;
    int probes_ = 0;
    TStorageWarning warning_{"/data/", [this](const std::string& folder) {
                                 EXPECT_EQ(folder, "/data/");
                                 ++probes_;
                                 return free_;
                             }};
    platform::DateTime now_{2024, 3, 15, 9, 0, 0, 0};
    std::shared_ptr<platform::RecordingMessageBox> box_;
};

TEST_F(StorageWarningTest, WarnsBelowAnHoursRecordingsAndClearsWhenThereIsRoomAgain) {
    struct Step {
        std::optional<std::uint64_t> free;
        const char* text;
    };
    const Step steps[] = {
        {10000 * kMB, ""},
        {200 * kMB, ""},  // exactly an hour's worth
        {200 * kMB - 1, "磁盘空间不足:剩余 199 MB"},
        {3 * kMB, "磁盘空间不足:剩余 3 MB"},
        {std::nullopt, ""},  // cannot be told: no warning
        {0, "磁盘空间不足:剩余 0 MB"},
        {250 * kMB, ""},
    };
    // The bound is 200 MB: exactly that gives no text, one byte less shows 199 MB since the figure
    // is rounded down, an unknown size clears the text, and zero warns.
    for (const Step& step : steps) {
        free_ = step.free;
        TickAfter(TStorageWarning::kCheckEveryMs);
        EXPECT_EQ(warning_.Text(), step.text);
    }
    EXPECT_TRUE(box_->texts().empty()) << "low space is a status, not a message box";
}

TEST_F(StorageWarningTest, LooksAtTheDiskEveryTenSecondsOnly) {
    // The first tick probes; 99 ticks of 100 ms reach 9900 ms without probing, and the 100th, at
    // 10 s, probes and picks up the 5 MB.
    EXPECT_FALSE(TickAfter(0));
    EXPECT_EQ(probes_, 1);
    free_ = 5 * kMB;
    for (int i = 0; i < 99; ++i)
        EXPECT_FALSE(TickAfter(100));
    EXPECT_EQ(probes_, 1);
    EXPECT_TRUE(TickAfter(100));
    EXPECT_EQ(probes_, 2);
    EXPECT_FALSE(TickAfter(TStorageWarning::kCheckEveryMs)) << "the same text";
}

TAgentEvent StatusEvent(TDeviceStatusCode status, const std::string& text) {
    return {TAgentEventKind::DeviceStatus, EventCode(status), text};
}

TEST_F(StorageWarningTest, FailedRecordingsGiveOneMessageUntilOneStartsAgain) {
    TickAfter(0);
    // Repeated failures of either kind give one box and one text; a recording event clears the
    // text, and the next failure opens a second box.
    for (int call = 0; call < 3; ++call) {
        warning_.AgentEvent(StatusEvent(TDeviceStatusCode::RecordFailed, "设备层启动录音失败"));
        warning_.AgentEvent(StatusEvent(TDeviceStatusCode::NoVocFileName, "录音文件名为空"));
    }
    ASSERT_EQ(box_->texts().size(), 1u);
    EXPECT_NE(box_->texts()[0].find("录音失败(设备层启动录音失败)"), std::string::npos);
    EXPECT_EQ(warning_.Text(), "录音失败,请检查磁盘空间");
    EXPECT_FALSE(warning_.AgentEvent(StatusEvent(TDeviceStatusCode::Plugged, "")))
        << "other statuses change nothing";
    EXPECT_TRUE(warning_.AgentEvent({TAgentEventKind::Recording, 0, "{G}|x.mp3"}));
    EXPECT_EQ(warning_.Text(), "");
    warning_.AgentEvent(StatusEvent(TDeviceStatusCode::RecordFailed, "设备层启动录音失败"));
    EXPECT_EQ(box_->texts().size(), 2u) << "a new run of failures";
}

}  // namespace
}  // namespace webhost
