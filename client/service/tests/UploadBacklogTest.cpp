// What waits for upload, as the workers report it and as a data folder's
// queue files and journals hold it, read while the workers run and after.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "client/service/TTrdUploadTalkLog.h"
#include "client/service/TTrdUploadVocFile.h"
#include "client/service/UploadBacklog.h"
#include "client/service/tests/ServiceFixture.h"
#include "client/service/tests/UploadTestSupport.h"

using callrecords::TQueueWaiting;
using callrecords::TTalkInfo;
using callrecords::TVocFileInfo;
using service::kCallLogJournalFile;
using service::kCallLogQueueFile;
using service::kVocQueueFile;
using service::ReadUploadBacklog;
using service::TTrdUploadTalkLog;
using service::TTrdUploadVocFile;
using service::TUploadBacklog;
using service::WaitingSince;

using namespace servicetest;

namespace {

// Adds a helper that reads the size of a file in the temporary data folder.
class UploadBacklogTest : public ServiceFixture {
  protected:
    // The error_code overload of file_size does not throw. On failure it returns
    // static_cast<uintmax_t>(-1), so a missing file reads the same before and after and still
    // compares equal.
    std::uintmax_t size(const char* name) const {
        std::error_code ec;
        return std::filesystem::file_size(dir.file(name), ec);
    }
};

// Keeps the CallerID of each call log in backlog order, so one comparison checks both which
// records wait and their order.
std::vector<std::string> Callers(const TUploadBacklog& b) {
    std::vector<std::string> out;
    for (const TTalkInfo& t : b.callLogs)
        out.push_back(t.CallerID);
    return out;
}

}  // namespace

TEST_F(UploadBacklogTest, WorkersAndTheFolderTellWhatWaitsAndSinceWhen) {
    // No server listens on this port, so every upload fails and submitted records stay queued for
    // the counts below.
    const int port = ClosedPort();
    std::filesystem::create_directories(dir.file("VocFile"));
    const std::string recording = dir.file("VocFile/a.mp3");
    testsupport::WriteFile(recording, "ID3");
    auto callLogs = std::make_unique<TTrdUploadTalkLog>(FastOptions(port));
    auto recordings = std::make_unique<TTrdUploadVocFile>(FastOptions(port));
    // A worker with an empty queue reports a zero count and no waiting time at all.
    EXPECT_EQ(callLogs->Waiting().count, 0u);
    EXPECT_FALSE(callLogs->Waiting().since);

    TTalkInfo first = MakeTalk(1);
    first.tmEnd = {2024, 3, 15, 9, 31, 2, 0};
    TTalkInfo second = MakeTalk(2);
    second.tmEnd = {2024, 3, 15, 9, 40, 0, 0};
    callLogs->SubmitTalkLog(first);
    callLogs->SubmitTalkLog(second);
    recordings->SubmitVocFile({8001, "{G-1}", recording});

    // The call-log since is the earliest tmEnd among waiting records. The first call ends 09:31:02
    // and the second 09:40:00, so 09:31:02 is reported.
    const TQueueWaiting talk = callLogs->Waiting();
    EXPECT_EQ(talk.count, 2u);
    EXPECT_EQ(talk.since, first.tmEnd) << "a call log waits from the end of its call";
    const TQueueWaiting voc = recordings->Waiting();
    EXPECT_EQ(voc.count, 1u);
    // The expected value is computed with WaitingSince itself, so the test checks that the worker
    // uses it without fixing its rule.
    EXPECT_EQ(voc.since, WaitingSince(TVocFileInfo{8001, "{G-1}", recording}));
    ASSERT_TRUE(voc.since.has_value());

    // A running client's folder: read from the journals, which stay as they were.
    const auto journalSize = size(kCallLogJournalFile);
    // The workers are still alive, so the backlog is read from the journals. The size check below
    // shows that reading does not change the journal.
    TUploadBacklog running = ReadUploadBacklog(dir.folder());
    EXPECT_EQ(Callers(running), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(running.callLogSource, kCallLogJournalFile);
    ASSERT_EQ(running.recordings.size(), 1u);
    EXPECT_EQ(running.recordings[0].locFile, recording);
    EXPECT_TRUE(running.problems.empty());
    EXPECT_EQ(size(kCallLogJournalFile), journalSize);
    EXPECT_EQ(callLogs->Waiting().count, 2u);

    // After an orderly end: from the queue files.
    callLogs.reset();
    // Destroying both workers is the orderly end. The next read then finds queue files, not
    // journals, as its source.
    recordings.reset();
    const TUploadBacklog saved = ReadUploadBacklog(dir.folder());
    EXPECT_EQ(Callers(saved), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(saved.callLogSource, kCallLogQueueFile);
    EXPECT_EQ(saved.recordingSource, kVocQueueFile);
    EXPECT_EQ(saved.recordings.size(), 1u);

    // Nothing waits, and an unreadable file is named.
    std::filesystem::remove(dir.file(kCallLogQueueFile));
    // Without its closing part the recording queue file cannot be parsed, and the call-log queue
    // file is gone. Both lists come back empty, with one problem that names the broken file.
    testsupport::WriteFile(dir.file(kVocQueueFile), "<VocRecords");
    const TUploadBacklog broken = ReadUploadBacklog(dir.folder());
    EXPECT_TRUE(broken.callLogs.empty());
    EXPECT_TRUE(broken.recordings.empty());
    ASSERT_EQ(broken.problems.size(), 1u);
    EXPECT_NE(broken.problems[0].find(kVocQueueFile), std::string::npos);
}
