// The call-log upload worker over real HTTP on 127.0.0.1, with its queue
// files and journal in a temporary data folder.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <memory>

#include "client/service/ApiSignature.h"
#include "client/service/QueueFileXml.h"
#include "client/service/RecordJournal.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "client/service/tests/ServiceFixture.h"
#include "client/service/tests/UploadTestSupport.h"
#include "platform/Paths.h"

using callrecords::TTalkInfo;
using service::kCallLogJournalFile;
using service::kCallLogQueueFile;
using service::kCallLogRoot;
using service::LoadQueueFile;
using service::Md5Hex;
using service::SetSignInGuid;
using service::TQueueFileLoad;
using service::TRecordJournal;
using service::TTrdUploadTalkLog;

using namespace servicetest;

namespace {

// Each test gets its own loopback server, used as the default upload target by makeWorker.
class UploadTalkLogTest : public ServiceFixture {
  protected:
    // Every worker gets the shared test options aimed at the given port. Tests pass either a live
    // server's port or a port with nothing behind it.
    std::unique_ptr<TTrdUploadTalkLog> makeWorker(int port) {
        return std::make_unique<TTrdUploadTalkLog>(FastOptions(port));
    }
    std::string queueFile() const { return dir.file(kCallLogQueueFile); }
    std::string journalFile() const { return dir.file(kCallLogJournalFile); }

    // The TeleNumber of every request received, in arrival order.
    static std::vector<std::string> Numbers(const TLoopbackHttpServer& s) {
        std::vector<std::string> out;
        for (const auto& r : s.requests())
            out.push_back(QueryValue(r.target, "TeleNumber"));
        return out;
    }
    // Files in the data folder whose names start with `prefix`.
    std::vector<std::string> filesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            // rfind with position 0 is a starts-with test. It also catches set-aside copies such
            // as the queue file name followed by ".bad".
            if (name.rfind(prefix, 0) == 0)
                out.push_back(name);
        }
        return out;
    }

    TLoopbackHttpServer server;
};

// Half-open range: Names(1, 4) gives n1, n2, n3, matching the TeleNumber sent for MakeTalk(1) to
// MakeTalk(3).
std::vector<std::string> Names(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i)
        out.push_back("n" + std::to_string(i));
    return out;
}

}  // namespace

TEST_F(UploadTalkLogTest, SendsTheExactQueryOfACallRecord) {
    // The quotes in the Guid show that it is percent-encoded like every other value (%22).
    SetSignInGuid("\"ab12\"");
    TTalkInfo t = MakeTalk(1);
    // A space, '&', '=', '#', '%' and '+' in the values must each be percent-encoded, or they
    // would split or corrupt the query.
    t.UserName = "张 三";
    t.CompanyName = "A&B=C#1";
    t.ClientName = "50%+";
    auto worker = makeWorker(server.port());
    worker->SubmitTalkLog(t);
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    worker.reset();
    // KEY is the MD5 of only the M and AgentID pair, not of the whole query. Spaces become %20,
    // colons %3A and braces %7B/%7D.
    const std::string expected =
        "/api.aspx?KEY=" + Md5Hex("M=1002&AgentID=8001") +
        "&M=1002&AgentID=8001&Guid=%22ab12%22&UserAccount=agent1"
        "&UserName=%E5%BC%A0%20%E4%B8%89&UserFullCode=01_0105&TeleNumber=n1&TalkType=1"
        "&StartTime=2024-03-15%2009%3A30%3A12&StopTime=2024-03-15%2009%3A31%3A02&BusId=8001"
        "&EnterpriseName=ent&VoiceUri=rec1.mp3&VocID=%7BG-1%7D&CompanyName=A%26B%3DC%231"
        "&ClientName=50%25%2B&Corp=corp&Province=prov&City=city";
    EXPECT_EQ(server.requests()[0].target, expected);
    EXPECT_EQ(server.requests()[0].method, "POST");
    // The sign-in Guid is global, so it is cleared for the tests that follow.
    SetSignInGuid("");
    // Log lines are counted only after pending loop work has been run.
    loop.processPending();
    EXPECT_EQ(logCount("<MSG> 话单上传成功:话单 TelNo:n1 VocID:{G-1} Time:2024-03-15 09:30:12"), 1);
}

TEST_F(UploadTalkLogTest, MissedCallsAndBusIds) {
    TTalkInfo missed = MakeTalk(1);
    missed.TalkType = 11;
    // A missed call has equal start and stop times and no recording. VoiceUri must still be sent,
    // with an empty value.
    missed.tmEnd = missed.tmStart;
    missed.locFile = "";
    missed.UserID = 123456789;
    TTalkInfo shortId = MakeTalk(2);
    shortId.UserID = 1234;
    auto worker = makeWorker(server.port());
    worker->SubmitTalkLog(missed);
    worker->SubmitTalkLog(shortId);
    ASSERT_TRUE(server.waitForRequests(2, 5000));
    worker.reset();
    const auto requests = server.requests();
    const std::string& m = requests[0].target;
    EXPECT_EQ(QueryValue(m, "TalkType"), "11");
    EXPECT_EQ(QueryValue(m, "StartTime"), QueryValue(m, "StopTime"));
    EXPECT_NE(m.find("&VoiceUri=&"), std::string::npos);
    // A nine-digit UserID gives a BusId of its first five digits, 123456789 to 12345, while
    // AgentID keeps all nine. A four-digit id passes through as is.
    EXPECT_EQ(QueryValue(m, "BusId"), "12345");
    EXPECT_NE(m.find("&M=1002&AgentID=123456789&"), std::string::npos);
    EXPECT_EQ(QueryValue(requests[1].target, "BusId"), "1234");
    const std::vector<std::string> keys = {"KEY",
                                           "M",
                                           "AgentID",
                                           "Guid",
                                           "UserAccount",
                                           "UserName",
                                           "UserFullCode",
                                           "TeleNumber",
                                           "TalkType",
                                           "StartTime",
                                           "StopTime",
                                           "BusId",
                                           "EnterpriseName",
                                           "VoiceUri",
                                           "VocID",
                                           "CompanyName",
                                           "ClientName",
                                           "Corp",
                                           "Province",
                                           "City"};
    // The key list must match exactly, in order, with nothing added or missing.
    EXPECT_EQ(QueryKeys(m), keys);
}

TEST_F(UploadTalkLogTest, WhichAnswersCountAsDelivered) {
    struct Case {
        const char* name;
        // The responder returns this reply for the first two requests of the run and success for
        // all later ones.
        TReply failing;  // the first two answers
        bool retried;
    };
    // A dropped reply closes the connection without answering. A hanging one never answers, so
    // only the worker's time-out frees the request.
    TReply dropped;
    dropped.drop = true;
    TReply hang;
    hang.hang = true;
    const Case cases[] = {
        {"404 is a permanent refusal", {404, ""}, false},
        {"200 with another State", {200, "{\"State\":1}"}, false},
        {"500", {500, ""}, true},
        {"503", {503, ""}, true},
        {"408", {408, ""}, true},
        {"429", {429, ""}, true},
        {"dropped connection", dropped, true},
        {"hanging server, freed by the time-out", hang, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLoopbackHttpServer s;
        std::atomic<int> seen{0};
        s.setResponder([&](const TReceivedRequest&) {
            // seen counts across both records. Where failures are retried, n1 takes requests 1 and
            // 2 (failing) and 3 (success), and n2 takes 4. Otherwise n1 is settled by request 1
            // and n2 by request 2, so both get the failing reply.
            return ++seen <= 2 ? c.failing : TReply{200, "{\"State\":1000}"};
        });
        posted.clear();
        auto worker = makeWorker(s.port());
        worker->SubmitTalkLog(MakeTalk(1));
        worker->SubmitTalkLog(MakeTalk(2));
        ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }, 10000));
        worker.reset();
        loop.processPending();
        if (c.retried) {
            EXPECT_EQ(Numbers(s), (std::vector<std::string>{"n1", "n1", "n1", "n2"}));
            // Two identical failures: the first is logged, then the end of the run.
            EXPECT_EQ(logCount("<ERROR> 上传话单POST失败 <"), 1) << allLog();
            EXPECT_EQ(logCount("<WARN> 失败已结束 (共 2 次"), 1) << allLog();
        } else {
            EXPECT_EQ(Numbers(s), (std::vector<std::string>{"n1", "n2"}));
        }
        // Only a 404 is logged as a refusal. Both records receive it, giving two lines; a 200 with
        // another State logs none.
        EXPECT_EQ(logCount("<WARN> 话单上传被服务拒绝"), c.failing.status == 404 ? 2 : 0);
    }
}

TEST_F(UploadTalkLogTest, RecordsGoStrictlyInOrderWhileTheServiceFailsAndRecovers) {
    const int port = ClosedPort();
    auto worker = makeWorker(port);
    for (int i = 0; i < 5; ++i)
        worker->SubmitTalkLog(MakeTalk(i));
    // The first attempt hits a port with nothing behind it and fails with status -1 before any
    // server exists.
    ASSERT_TRUE(waitForLog("<ERROR> 上传话单POST失败 <-1> xmlHttp-Send异常:"));

    // The server now opens on the same port, so the worker's next retry reaches it.
    TLoopbackHttpServer s(port);
    std::atomic<int> seen{0};
    s.setResponder([&](const TReceivedRequest&) {
        // Every third request gets a 500, and every fifth that is not a third gets a success reply
        // whose connection is dropped. Request 15 gets the 500 because that test comes first;
        // dropped replies count as failures.
        const int n = ++seen;
        if (n % 3 == 0)
            return TReply{500, ""};
        TReply r{200, "{\"State\":1000}"};
        r.drop = n % 5 == 0;
        return r;
    });
    for (int i = 5; i < 30; ++i)
        worker->SubmitTalkLog(MakeTalk(i));
    ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }, 20000));
    worker.reset();
    // Delivered requests, in arrival order, are exactly n0..n29.
    std::vector<std::string> delivered;
    // The same rule is applied to the arrival count, which starts at 1, to pick out the requests
    // that delivered a record.
    int n = 0;
    for (const auto& r : s.requests()) {
        ++n;
        if (n % 3 != 0 && n % 5 != 0)
            delivered.push_back(QueryValue(r.target, "TeleNumber"));
    }
    EXPECT_EQ(delivered, Names(0, 30));
}

TEST_F(UploadTalkLogTest, QueueFileRoundTripOfThreeRecords) {
    const int port = ClosedPort();
    {
        // Leaving this scope destroys the worker while nothing was delivered. It saves the three
        // records to the queue file and removes the journal.
        auto worker = makeWorker(port);
        for (int i = 1; i <= 3; ++i)
            worker->SubmitTalkLog(MakeTalk(i));
    }
    loop.processPending();
    EXPECT_EQ(logCount("<MSG> 保存 3 条话单到本地 "), 1);
    EXPECT_FALSE(platform::FileExists(journalFile()));
    const TQueueFileLoad file = LoadQueueFile(queueFile(), kCallLogRoot);
    ASSERT_EQ(file.status, TQueueFileLoad::Status::Loaded);
    ASSERT_EQ(file.fields.size(), 3u);
    const std::string text = testsupport::ReadFile(queueFile());
    EXPECT_NE(text.find("<CallLogs Ver=\"1\">"), std::string::npos) << text;
    for (int i = 0; i < 3; ++i) {
        // Each saved Field carries 16 attributes.
        EXPECT_EQ(file.fields[i].size(), 16u);
        EXPECT_EQ(file.fields[i].at("CallerID"), "n" + std::to_string(i + 1));
        EXPECT_EQ(file.fields[i].at("tmStart"), "2024-03-15 09:30:12");
    }

    posted.clear();
    TLoopbackHttpServer s(port);
    auto worker = makeWorker(port);
    // While it is being built, the worker takes the queue file's records into its journal and
    // deletes the file.
    EXPECT_FALSE(platform::FileExists(queueFile()));  // its records are in the journal now
    ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }));
    worker.reset();
    EXPECT_EQ(Numbers(s), Names(1, 4));
    EXPECT_EQ(logCount("<MSG> 历史话单数: 3"), 1);
    // With every record delivered, the orderly end leaves neither a queue file nor a journal.
    EXPECT_FALSE(platform::FileExists(queueFile()));  // empty queue: no file
    EXPECT_FALSE(platform::FileExists(journalFile()));
}

TEST_F(UploadTalkLogTest, AFileInTheOriginalFormatLoads) {
    // This file declares GB2312, uses CRLF and has unpadded slash dates. The UserName bytes must
    // arrive as the UTF-8 name checked below, and the dates as zero-padded dash form.
    testsupport::WriteFile(
        queueFile(),
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<CallLogs Ver=\"1\">"
        "<Field UserID=\"8001\" UserAccount=\"a\" UserName=\"\xd5\xc5\xc8\xfd\" CallerID=\"010\" "
        "UserFullCode=\"01\" CompanyName=\"\" ClientName=\"\" Corp=\"\" Province=\"\" City=\"\" "
        "TalkType=\"2\" tmStart=\"2024/3/15 9:30:12\" tmEnd=\"2024/3/15 9:31:02\" "
        "guidVocID=\"{G}\" locFile=\"\" EnterpriseName=\"e\"/></CallLogs>");
    auto worker = makeWorker(server.port());
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    worker.reset();
    const std::string target = server.requests()[0].target;
    EXPECT_EQ(QueryValue(target, "UserName"), "张三");
    EXPECT_EQ(QueryValue(target, "StartTime"), "2024-03-15 09:30:12");
    EXPECT_EQ(QueryValue(target, "TalkType"), "2");
}

TEST_F(UploadTalkLogTest, BadQueueFilesLoseOnlyWhatCannotBeRead) {
    // A valid Field with all 16 attributes. variant swaps the first occurrence of a substring to
    // build broken copies.
    const std::string good1 =
        "<Field UserID=\"1\" UserAccount=\"a\" UserName=\"u\" CallerID=\"good1\" UserFullCode=\"\" "
        "CompanyName=\"\" ClientName=\"\" Corp=\"\" Province=\"\" City=\"\" TalkType=\"1\" "
        "tmStart=\"2024-03-15 09:30:12\" tmEnd=\"2024-03-15 09:31:02\" guidVocID=\"g\" "
        "locFile=\"\" EnterpriseName=\"e\"/>";
    auto variant = [&](const std::string& from, const std::string& to) {
        std::string s = good1;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::string good2 = variant("good1", "good2");
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> sent;
        const char* logPart;
        // setAside means the unreadable file is expected to be kept under a name ending in ".bad".
        bool setAside;
    };
    // A flaw in one Field drops only that record and keeps the file from being set aside. A parse
    // error in the file itself sets it aside but keeps whatever the parse still read. An unknown
    // attribute is ignored.
    const Case cases[] = {
        {"wrong root", "<Other Ver=\"1\">" + good1 + "</Other>", {}, "根节点不是 CallLogs", true},
        {"child lacking an attribute",
         "<CallLogs Ver=\"1\">" + variant(" EnterpriseName=\"e\"", "") + good2 + "</CallLogs>",
         {"good2"},
         "<ERROR> 提交历史话单异常: TelNo:good1 CallType:接听 Time:2024-03-15 09:30:12 ->",
         false},
        {"TalkType not a number",
         "<CallLogs Ver=\"1\">" + variant("TalkType=\"1\"", "TalkType=\"x\"") + good2 +
             "</CallLogs>",
         {"good2"},
         "提交历史话单异常",
         false},
        {"absurd date and id",
         "<CallLogs Ver=\"1\">" + variant("2024-03-15 09:30:12", "2024-13-45 99:00:00") +
             variant("UserID=\"1\"", "UserID=\"99999999999\"") + good2 + "</CallLogs>",
         {"good2"},
         "提交历史话单异常",
         false},
        {"extra attribute",
         "<CallLogs Ver=\"1\">" + variant("UserID", "Extra=\"x\" UserID") + "</CallLogs>",
         {"good1"},
         "历史话单数: 1",
         false},
        {"duplicated attribute",
         "<CallLogs Ver=\"1\">" + good2 + variant("UserID=\"1\"", "UserID=\"1\" UserID=\"2\"") +
             "</CallLogs>",
         {"good2", "good1"},  // what a recovering parse still reads is kept
         "<ERROR> 读取历史话单异常-2: ->",
         true},
        {"truncated file",
         "<CallLogs Ver=\"1\">" + good1 + good2.substr(0, 60),
         {"good1"},
         "读取历史话单异常-2",
         true},
        {"binary garbage", std::string("\x00\xff\xfe<<\x01", 6), {}, "读取历史话单异常-2", true},
        {"empty file", "", {}, "读取历史话单异常-2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLoopbackHttpServer s;
        // Removes the queue file and any ".bad" copy left by the previous case, so the set-aside
        // check sees only this case.
        for (const auto& name : filesStartingWith(kCallLogQueueFile)) {
            std::filesystem::remove(dir.file(name));
        }
        testsupport::WriteFile(queueFile(), c.content);
        posted.clear();
        auto worker = makeWorker(s.port());
        ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }));
        worker.reset();
        loop.processPending();
        EXPECT_EQ(Numbers(s), c.sent);
        EXPECT_GE(logCount(c.logPart), 1) << allLog();
        // Whatever its content, the queue file is consumed: either loaded or renamed.
        EXPECT_FALSE(platform::FileExists(queueFile()));
        bool aside = false;
        for (const auto& name : filesStartingWith(kCallLogQueueFile)) {
            aside = aside || (name.size() > 4 && name.substr(name.size() - 4) == ".bad");
        }
        EXPECT_EQ(aside, c.setAside);
    }
}

TEST_F(UploadTalkLogTest, ASubmittedRecordIsOnDiskBeforeSubmitReturns) {
    const int port = ClosedPort();
    auto worker = makeWorker(port);
    for (int i = 1; i <= 3; ++i) {
        worker->SubmitTalkLog(MakeTalk(i));
        // The journal already holds i records after the i-th submit, so the write happens before
        // SubmitTalkLog returns.
        EXPECT_EQ(TRecordJournal::Replay(journalFile()).pending.size(), static_cast<size_t>(i));
    }
    // What a kill at this moment leaves behind: the journal, and no queue file.
    const std::string journal = testsupport::ReadFile(journalFile());
    worker.reset();
    // Deletes the queue file the destructor just wrote, leaving only the journal, as a kill would.
    std::filesystem::remove(queueFile());
    // A last line without its end must be skipped with one "incomplete" log, while the three whole
    // records are recovered.
    testsupport::WriteFile(journalFile(), journal + "A 4 0000");  // and a torn last line
    posted.clear();

    TLoopbackHttpServer s(port);
    worker = makeWorker(port);
    ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }));
    // A record submitted after recovery is sent after the recovered ones, giving n1 to n4 in
    // order.
    worker->SubmitTalkLog(MakeTalk(4));
    ASSERT_TRUE(s.waitForRequests(4, 5000));
    worker.reset();
    EXPECT_EQ(Numbers(s), Names(1, 5));
    EXPECT_EQ(logCount("从日志恢复话单数: 3"), 1);
    EXPECT_EQ(logCount("行不完整"), 1);
    EXPECT_FALSE(platform::FileExists(journalFile()));
}

// Lowers the soft RLIMIT_FSIZE for its lifetime and restores the previous limit on destruction.
// SIGXFSZ is ignored so that a write past the limit fails with an error instead of killing the
// test process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }

  private:
    rlimit previous_{};
};

TEST_F(UploadTalkLogTest, AFullDiskLosesNothingThatCouldBeKept) {
    const int port = ClosedPort();
    auto worker = makeWorker(port);
    worker->SubmitTalkLog(MakeTalk(1));
    {
        // The limit equals the journal's current size, so any further append fails.
        FileSizeLimit full(static_cast<rlim_t>(std::filesystem::file_size(journalFile())));
        worker->SubmitTalkLog(MakeTalk(2));  // refused by the disk: kept in memory
        worker->SubmitTalkLog(MakeTalk(3));
        // Only record 1 reached the journal; records 2 and 3 are held in memory.
        EXPECT_EQ(TRecordJournal::Replay(journalFile()).pending.size(), 1u);
    }
    // Space again: the worker writes the whole queue out by itself.
    ASSERT_TRUE(waitForLog("<MSG> 话单队列已写入磁盘"));
    EXPECT_EQ(TRecordJournal::Replay(journalFile()).pending.size(), 3u);
    {
        // The queue file cannot be written at the end: the journal stays.
        FileSizeLimit full(64);
        worker.reset();
    }
    loop.processPending();
    EXPECT_EQ(logCount("<ERROR> 保存话单到本地时异常-3 ->"), 1) << allLog();
    EXPECT_TRUE(platform::FileExists(journalFile()));

    TLoopbackHttpServer s(port);
    worker = makeWorker(port);
    // A new worker replays the kept journal and delivers all three records in order.
    ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }));
    worker.reset();
    EXPECT_EQ(Numbers(s), Names(1, 4));
}
