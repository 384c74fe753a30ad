// quorvel-cli queue, run as a program over data folders written as the
// upload workers write them.
#include <gtest/gtest.h>

#include <filesystem>

#include "ChildProcess.h"
#include "client/service/QueueFileXml.h"
#include "client/service/RecordFields.h"
#include "client/service/RecordJournal.h"
#include "tests/support/TempDir.h"

using callrecords::TTalkInfo;
using service::FieldToXmlText;
using service::SaveQueueFile;
using service::TalkInfoAttributes;
using service::TFieldAttributes;
using service::TRecordJournal;
using service::VocFileInfoAttributes;

namespace {

// Runs the built program as a child process with "queue" plus `args`. The result carries status,
// output, error text and output lines.
RunResult Queue(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QUORVEL_CLI, "queue"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

// Start and end are the same and the guid is built from the number, so each expected line can be
// written out in full.
TTalkInfo Talk(const std::string& number, int talkType, platform::DateTime end) {
    TTalkInfo t;
    t.UserID = 8001;
    t.CallerID = number;
    t.TalkType = talkType;
    t.tmStart = end;
    t.tmEnd = end;
    t.guidVocID = "{" + number + "}";
    return t;
}

TEST(QueueCommand, ListsWhatWaitsInOrderWithTotalsAndChangesNothing) {
    testsupport::TempDir data;
    // Call logs saved at an orderly end; recordings in the journal of a running client.
    std::vector<TFieldAttributes> talks = {
        TalkInfoAttributes(Talk("13800138000", 1, {2024, 3, 15, 9, 31, 2, 0})),
        TalkInfoAttributes(Talk("13912345678", 11, {2024, 3, 15, 9, 20, 0, 0}))};
    std::string error;
    ASSERT_TRUE(SaveQueueFile(data.file("TACallLogs.xml"), "CallLogs", talks, error)) << error;
    testsupport::WriteFile(data.file("a.mp3"), std::string(1234, 'x'));
    const auto voc = [&](const char* name) {
        return FieldToXmlText(VocFileInfoAttributes({8001, "{v}", data.file(name)}));
    };
    // The 'D' line for record 1 leaves only a.mp3 (record 2) waiting. That is why one recording
    // with 1234 bytes is expected, and sent.mp3, which was never written, does not appear.
    const std::string journal = TRecordJournal::FormatLine('A', 1, voc("sent.mp3")) +
                                TRecordJournal::FormatLine('A', 2, voc("a.mp3")) +
                                TRecordJournal::FormatLine('D', 1, "");
    testsupport::WriteFile(data.file("TAVocRecords.journal"), journal);

    const RunResult r = Queue({"--data-dir", data.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u) << r.out;
    // The 09:31 call log comes before the 09:20 one, as in the saved file, so lines follow the
    // stored order, not time. Types 1 and 11 show as 接听 and 未接来电.
    EXPECT_EQ(r.lines[0], "话单\t2024-03-15 09:31:02\t接听\t13800138000\t{13800138000}");
    EXPECT_EQ(r.lines[1], "话单\t2024-03-15 09:20:00\t未接来电\t13912345678\t{13912345678}");
    EXPECT_EQ(r.lines[2].rfind("录音\t", 0), 0u) << r.lines[2];
    EXPECT_NE(r.lines[2].find("\t1234 字节\t" + data.file("a.mp3") + "\t{v}"), std::string::npos)
        << r.lines[2];
    EXPECT_EQ(r.lines[3].rfind("共 2 条话单 1 个录音等待上传,最早 ", 0), 0u) << r.lines[3];
    // Both files are still there and the journal is unchanged byte for byte: the command only
    // reads.
    EXPECT_TRUE(std::filesystem::exists(data.file("TACallLogs.xml")));
    EXPECT_EQ(testsupport::ReadFile(data.file("TAVocRecords.journal")), journal);
}

TEST(QueueCommand, AnEmptyFolderAnUnreadableFileAndBadUsage) {
    testsupport::TempDir data;
    RunResult r = Queue({"--data-dir", data.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], "共 0 条话单 0 个录音等待上传 (" + data.folder() + ")");

    // A cut-off queue file gives status 1 with its name in `err`, yet the totals line is still
    // printed.
    testsupport::WriteFile(data.file("TACallLogs.xml"), "<CallLogs Ver=");
    r = Queue({"--data-dir", data.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("TACallLogs.xml"), std::string::npos) << r.err;
    EXPECT_EQ(r.lines.size(), 1u);

    // A folder that does not exist and an unknown argument both give status 2.
    EXPECT_EQ(Queue({"--data-dir", data.file("none")}).status, 2);
    EXPECT_EQ(Queue({"--verbose"}).status, 2);
}

}  // namespace
