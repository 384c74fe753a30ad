// The journal lines, the one-element record form and the date-time text of
// the queue files.
#include <gtest/gtest.h>

#include "client/service/PersistentQueue.h"
#include "client/service/QueueFileXml.h"
#include "client/service/QueuedCalls.h"
#include "client/service/RecordFields.h"
#include "client/service/RecordJournal.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "client/service/TTrdUploadVocFile.h"
#include "client/service/tests/UploadTestSupport.h"
#include "tests/support/TempDir.h"

using callrecords::TTalkInfo;
using service::FieldFromXmlText;
using service::FieldToXmlText;
using service::kCallLogJournalFile;
using service::kCallLogQueueFile;
using service::kVocQueueFile;
using service::kVocRoot;
using service::ParseQueueDateTime;
using service::QueueDateTimeText;
using service::ReadQueuedCalls;
using service::SaveQueueFile;
using service::TalkInfoAttributes;
using service::TalkInfoFromFields;
using service::TFieldValues;
using service::TJournalReplay;
using service::TJournalReplayKeeps;
using service::TPersistentQueue;
using service::TQueuedCalls;
using service::TRecordJournal;
using service::VocFileInfoAttributes;
using service::XmlSafeText;

// Each awkward value is put in CompanyName and sent through the one-line XML form. The line must
// contain no newline, because the journal stores one record per line. Reading the line back must
// give the same record, with that field passed through XmlSafeText.
TEST(QueueFormatTest, RecordsWithAwkwardTextSurviveTheJournalForm) {
    const std::string values[] = {
        "line\nbreak\r\n",
        "tab\there",
        "<>&\"'",
        "张三",
        std::string("bad\xff\xfeutf8"),
        std::string("ctl\x01\x1f", 5),
        "",
        std::string(100000, 'x'),
    };
    for (const auto& value : values) {
        TTalkInfo t = servicetest::MakeTalk(1);
        t.CompanyName = value;
        const std::string line = FieldToXmlText(TalkInfoAttributes(t));
        EXPECT_EQ(line.find('\n'), std::string::npos);
        TFieldValues fields;
        std::string error;
        ASSERT_TRUE(FieldFromXmlText(line, fields, error)) << error;
        TTalkInfo back;
        ASSERT_TRUE(TalkInfoFromFields(fields, back, error)) << error;
        // The expected value is XmlSafeText(value), not value itself, because invalid UTF-8 and
        // control bytes are changed on the way out.
        EXPECT_EQ(back.CompanyName, XmlSafeText(value));
        // With the field copied back, comparing the whole record checks that no other field
        // changed.
        t.CompanyName = back.CompanyName;
        EXPECT_EQ(back, t);
    }
    // A control byte is replaced, not dropped, and the bytes around it stay in place.
    EXPECT_EQ(XmlSafeText(std::string("a\x01z", 3)), "a\xEF\xBF\xBDz");
}

// The journal holds adds of ids 1 and 2, a delivery of 1, a damaged add of 3, a garbage line, id 4
// added twice, and a tail with no newline. Replay must keep ids 2 and 4 pending and count the
// three bad lines as damaged. maxId is 4, so the rejected lines add no ids. The delivered add of
// id 1 goes to delivered. For the repeated id 4, the first add is kept by default and the latest
// one with LatestAdded.
TEST(QueueFormatTest, JournalReplaySkipsDamagedLinesAndDeliveredRecords) {
    testsupport::TempDir dir;
    const std::string path = dir.file("j");
    std::string content = TRecordJournal::FormatLine('A', 1, "<Field a=\"1\"/>") +
                          TRecordJournal::FormatLine('A', 2, "<Field a=\"2\"/>") +
                          TRecordJournal::FormatLine('D', 1, "");
    std::string damaged = TRecordJournal::FormatLine('A', 3, "<Field a=\"3\"/>");
    // Changes one byte near the end of an otherwise well-formed line, so the replay must detect it
    // and skip it.
    damaged[damaged.size() - 3] = 'X';  // a flipped byte
    content += damaged + "garbage line\n" + TRecordJournal::FormatLine('A', 4, "four") +
               TRecordJournal::FormatLine('A', 4, "four again") + "A 5 1234";  // torn tail
    testsupport::WriteFile(path, content);
    const TJournalReplay replay = TRecordJournal::Replay(path);
    ASSERT_TRUE(replay.opened);
    ASSERT_EQ(replay.pending.size(), 2u);
    EXPECT_EQ(replay.pending[0].id, 2u);
    EXPECT_EQ(replay.pending[1].payload, "four");
    EXPECT_EQ(replay.damagedLines, 3);
    EXPECT_EQ(replay.maxId, 4u);
    ASSERT_EQ(replay.delivered.size(), 1u);
    EXPECT_EQ(replay.delivered[0].payload, "<Field a=\"1\"/>");
    const TJournalReplay latest = TRecordJournal::Replay(path, TJournalReplayKeeps::LatestAdded);
    ASSERT_EQ(latest.pending.size(), 2u);
    EXPECT_EQ(latest.pending[1].payload, "four again");
    EXPECT_FALSE(TRecordJournal::Replay(dir.file("missing")).opened);
}

// What the queues' files name, delivered records in the journal included, and
// a delivered record stays there until the next submission.
TEST(QueueFormatTest, QueuedCallsAreReadFromJournalsAndQueueFiles) {
    testsupport::TempDir dir;
    const std::string folder = dir.path() + "/";
    TPersistentQueue<TTalkInfo> queue(
        folder + kCallLogJournalFile, folder + kCallLogQueueFile,
        [](const TTalkInfo& t) { return FieldToXmlText(TalkInfoAttributes(t)); });
    std::string error;
    ASSERT_TRUE(queue.Start({}, false, 0, error)) << error;
    TTalkInfo first = servicetest::MakeTalk(1), second = servicetest::MakeTalk(2);
    first.guidVocID = "{SENT}";
    second.guidVocID = "{WAITING}";
    ASSERT_TRUE(queue.Submit(first, error) && queue.Submit(second, error)) << error;
    // Removes the first record as delivered and keeps the second waiting; SyncToDisk then writes
    // the queue's state.
    queue.PopFront();
    EXPECT_TRUE(queue.SyncToDisk());
    std::string fileError;
    // The recordings queue file is written directly, without running a queue.
    ASSERT_TRUE(SaveQueueFile(folder + kVocQueueFile, kVocRoot,
                              {VocFileInfoAttributes({1001, "{SAVED}", "/x.mp3"})}, fileError));
    const TQueuedCalls queued = ReadQueuedCalls(folder);
    // The popped "{SENT}" record is still listed, because its delivery stays in the journal until
    // the next submission.
    EXPECT_EQ(queued.callLogs, (std::set<std::string>{"{SENT}", "{WAITING}"}));
    EXPECT_EQ(queued.recordings, (std::set<std::string>{"{SAVED}"}));
    // A folder with no queue files gives empty sets, not an error.
    EXPECT_TRUE(ReadQueuedCalls(folder + "none/").callLogs.empty());
}

// The parser accepts '-' or '/' as the date separator and fields without zero padding. Optional
// milliseconds are read, so ".047" gives 47, and a date alone means midnight. Calendar ranges are
// enforced, including leap days. A mixed separator, missing seconds, a five-digit year, day-first
// order, empty text or trailing non-space text fails. A trailing space is accepted.
TEST(QueueFormatTest, DateTimeTextsOfTheQueueFiles) {
    struct Case {
        const char* text;
        bool ok;
        platform::DateTime expected;
    };
    const Case cases[] = {
        {"2024-03-15 09:30:12", true, {2024, 3, 15, 9, 30, 12, 0}},
        {"2024/3/15 9:30:12", true, {2024, 3, 15, 9, 30, 12, 0}},
        {"2024-03-15 09:30:12.047", true, {2024, 3, 15, 9, 30, 12, 47}},
        {"2024-03-15", true, {2024, 3, 15, 0, 0, 0, 0}},
        {"2024-02-29 00:00:00", true, {2024, 2, 29, 0, 0, 0, 0}},
        {"2023-02-29 00:00:00", false, {}},
        {"2024-13-01 00:00:00", false, {}},
        {"2024-03-15 24:00:00", false, {}},
        {"2024-03/15 09:30:12", false, {}},
        {"2024-03-15 09:30", false, {}},
        {"99999-01-01", false, {}},
        {"15.03.2024 09:30:12", false, {}},
        {"", false, {}},
        {"2024-03-15 09:30:12 ", true, {2024, 3, 15, 9, 30, 12, 0}},
        {"2024-03-15 09:30:12x", false, {}},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseQueueDateTime(c.text);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        // The parsed value is compared only when a value is both expected and present, so an empty
        // optional is never dereferenced.
        if (c.ok && parsed) {
            EXPECT_EQ(*parsed, c.expected) << c.text;
        }
    }
    // Formatting pads every field to two digits and drops the milliseconds, so 999 ms does not
    // appear.
    EXPECT_EQ(QueueDateTimeText({2024, 3, 5, 9, 3, 2, 999}), "2024-03-05 09:03:02");
}
