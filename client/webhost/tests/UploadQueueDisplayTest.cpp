// The status bar's text about records waiting for upload: the text itself, and the main
// window's logic reading the agent's upload queues once a second, with the fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/agent/TRodiZerad.h"
#include "client/core/Configuration.h"
#include "client/webhost/MainWindowPresenter.h"
#include "client/webhost/UploadQueueDisplay.h"
#include "client/webhost/tests/RecordingBrowser.h"
#include "platform/ManualMessageLoop.h"
#include "platform/MessageBox.h"
#include "platform/PeriodicTimer.h"
#include "tests/support/TempDir.h"

using agent::TAgentPorts;
using agent::TRodiZerad;
using callrecords::ICallLogSink;
using callrecords::IUploadWorkerFactory;
using callrecords::IVocFileSink;
using callrecords::TQueueWaiting;
using callrecords::TTalkInfo;
using callrecords::TVocFileInfo;
using core::SetDataFolder;

namespace webhost {
namespace {

// The fixed "now" for every case and for the fake clock; the cases' times are read against it as
// the same day, the day before, or an earlier year.
const platform::DateTime kNow{2024, 3, 15, 16, 5, 0, 0};

// Shorthand for a queue's state: how many records wait and, if known, the time they have waited
// since.
TQueueWaiting Waiting(std::size_t count, std::optional<platform::DateTime> since) {
    return TQueueWaiting{count, since};
}

// The expected texts show how the time is written: hours and minutes only for a time on kNow's
// day, month, day and time for an earlier day of the same year, the full date for an earlier year.
// With both queues filled, the earlier of the two times is shown.
TEST(UploadQueueDisplayTest, SaysHowManyWaitAndSinceWhen) {
    struct Case {
        TQueueWaiting callLogs, recordings;
        TUploadQueueText expected;
    };
    const platform::DateTime morning{2024, 3, 15, 9, 31, 2, 0};
    const platform::DateTime yesterday{2024, 3, 14, 23, 59, 0, 0};
    const platform::DateTime lastYear{2023, 12, 31, 8, 0, 0, 0};
    // The fourth case worked through: call logs since 09:31 today and one recording since 23:59
    // the day before. The earlier time wins and, lying on another day, is written with month and
    // day. Two empty queues give an invisible, empty text.
    const Case cases[] = {
        {{}, {}, {false, ""}},
        {Waiting(3, morning), {}, {true, "待上传: 话单 3 条, 自 09:31 起"}},
        {{}, Waiting(1, morning), {true, "待上传: 录音 1 个, 自 09:31 起"}},
        {Waiting(2, morning),
         Waiting(1, yesterday),
         {true, "待上传: 话单 2 条 录音 1 个, 自 03-14 23:59 起"}},
        {Waiting(1, lastYear),
         Waiting(1, morning),
         {true, "待上传: 话单 1 条 录音 1 个, 自 2023-12-31 08:00 起"}},
        // A recording whose file is gone has no time; a stale time of an empty queue counts not.
        {Waiting(0, yesterday), Waiting(1, std::nullopt), {true, "待上传: 录音 1 个"}},
    };
    // Each case is checked once for its text and once more for its visibility.
    for (const Case& c : cases)
        EXPECT_EQ(DescribeUploadQueue(c.callLogs, c.recordings, kNow).text, c.expected.text);
    for (const Case& c : cases)
        EXPECT_EQ(DescribeUploadQueue(c.callLogs, c.recordings, kNow).visible, c.expected.visible);
}

// Upload workers whose queues the test sets.
class QueueStandIn : public ICallLogSink, public IVocFileSink {
  public:
    // Keeps a reference into the factory's field, not a copy, so a queue the test assigns after
    // the agent made its workers is what the next Waiting() returns.
    explicit QueueStandIn(TQueueWaiting& waiting) : waiting_(waiting) {}
    void SubmitTalkLog(const TTalkInfo&) override {}
    void SubmitVocFile(const TVocFileInfo&) override {}
    bool RecordsOnDisk() override { return true; }
    TQueueWaiting Waiting() const override { return waiting_; }

  private:
    TQueueWaiting& waiting_;
};

// Each worker it creates reads one of its two public fields, so the factory must outlive the
// agent's workers. For this reason workers_ is declared before agent_ in the fixture.
class QueueFactory : public IUploadWorkerFactory {
  public:
    TQueueWaiting callLogs, recordings;
    std::unique_ptr<ICallLogSink> CreateCallLogWorker(const std::string&, int) override {
        return std::make_unique<QueueStandIn>(callLogs);
    }
    std::unique_ptr<IVocFileSink> CreateVocFileWorker(const std::string&, int) override {
        return std::make_unique<QueueStandIn>(recordings);
    }
};

class MainWindowUploadQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDataFolder(data_.folder());
        platform::SetMessageBoxPort(std::make_shared<platform::RecordingMessageBox>());
        TAgentPorts ports;
        ports.clock = &clock_;
        ports.uploadWorkers = &workers_;
        agent_ = std::make_unique<TRodiZerad>(std::move(ports));
        presenter_ = std::make_unique<MainWindowPresenter>(
            testing::TestWindowDeps(*agent_, loop_, clock_, timer_), view_);
    }
    // Teardown runs in reverse: the presenter, built on *agent_, goes before the agent. The
    // process-wide message-box port and data folder are then cleared, so later tests start without
    // them.
    void TearDown() override {
        presenter_.reset();
        agent_.reset();
        platform::SetMessageBoxPort(nullptr);
        SetDataFolder("");
    }
    // A second's worth of 100 ms ticks.
    void Second() {
        // The clock moves before each tick, so every tick sees 100 ms more; after the tenth a
        // whole second has passed. timer_ must be non-null by the time this runs.
        for (int i = 0; i < 10; ++i) {
            clock_.advance(100);
            timer_->tick();
        }
    }

    testsupport::TempDir data_;
    // Starts at kNow, so the queue times used below lie 7 and 4 minutes before the clock.
    platform::FakeClock clock_{kNow};
    platform::ManualMessageLoop loop_;
    QueueFactory workers_;
    std::unique_ptr<TRodiZerad> agent_;
    platform::ManualTimer* timer_ = nullptr;
    testing::RecordingMainView view_;
    std::unique_ptr<MainWindowPresenter> presenter_;
};

TEST_F(MainWindowUploadQueueTest, TheStatusFollowsTheQueuesOnceASecondAndHidesWhenEmpty) {
    // The first second passes with empty queues, and nothing reaches the view.
    Second();
    EXPECT_TRUE(view_.uploadQueues.empty()) << "nothing shown before anything waits";
    agent_->StartDemo();  // the phone simulator starts the workers
    workers_.callLogs = Waiting(2, platform::DateTime{2024, 3, 15, 15, 58, 0, 0});
    workers_.recordings = Waiting(1, platform::DateTime{2024, 3, 15, 16, 1, 0, 0});
    Second();
    // Two call logs since 15:58 and one recording since 16:01, all on kNow's day, so the earlier
    // time is written as hours and minutes only.
    ASSERT_EQ(view_.uploadQueues.size(), 1u);
    EXPECT_EQ(view_.uploadQueues.back(),
              (TUploadQueueText{true, "待上传: 话单 2 条 录音 1 个, 自 15:58 起"}));
    // UploadQueue() reports the same text the view was last given.
    EXPECT_EQ(presenter_->UploadQueue(), view_.uploadQueues.back());
    Second();
    EXPECT_EQ(view_.uploadQueues.size(), 1u) << "an unchanged text is not shown again";
    workers_.callLogs = {};
    workers_.recordings = {};
    // Emptying both queues produces exactly one more update, and it is invisible.
    Second();
    ASSERT_EQ(view_.uploadQueues.size(), 2u);
    EXPECT_FALSE(view_.uploadQueues.back().visible);
}

}  // namespace
}  // namespace webhost
