// The call in progress in its journal, and what the next start makes of a
// call that a crash cut short: with the fake clock and the test device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AgentHarness.h"
#include "client/agent/CallJournal.h"
#include "client/agent/CallRecovery.h"
#include "client/service/QueueFileXml.h"
#include "client/service/RecordFields.h"
#include "client/service/RecordJournal.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "tests/support/TextCount.h"

using agent::DecodeJournalledCall;
using agent::EncodeJournalledCall;
using agent::kCallJournalFile;
using agent::RecoverCall;
using agent::TCallJournal;
using agent::TCallPhase;
using agent::TJournalledCall;
using agent::TJournalledCalls;
using agent::TRecoveredCall;
using callrecords::kCallTypeIncoming;
using callrecords::kCallTypeMissed;
using callrecords::kCallTypeOutgoing;
using callrecords::TTalkInfo;
using callrecords::TVocFileInfo;
using service::FieldToXmlText;
using service::kCallLogJournalFile;
using service::TalkInfoAttributes;
using service::TQueuedCalls;
using service::TRecordJournal;

namespace fs = std::filesystem;

namespace {

// The fake clock's time when each session starts. AnswerFrom advances 1000 ms before the
// conversation, so an answered call's tmStart is kStart + 1000 ms, while a call that only rang
// keeps kStart.
constexpr platform::DateTime kStart{2024, 3, 15, 9, 30, 0, 0};

// Reads in binary so the byte count matches the file's size on disk, which
// RefreshesEveryFiveSecondsOnly relies on.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The crashed session and NextStart both use this path, so the journal a crash leaves is the one
// the next sign-in reads.
std::string JournalPath(const AgentHarness& h) {
    return h.data.path() + "/" + kCallJournalFile;
}

// The calls the journal holds now, as the next start would read them.
TJournalledCalls Leftover(const AgentHarness& h) {
    // ReadLeftover is the same reader the next start uses, and the check that nothing is damaged
    // means every test that calls Leftover also proves the journal parses cleanly.
    TCallJournal journal(JournalPath(h));
    int damaged = 0;
    std::string error;
    TJournalledCalls calls = journal.ReadLeftover(damaged, error);
    EXPECT_EQ(damaged, 0) << error;
    return calls;
}

void Ready(AgentHarness& h) {
    // The clock is set before sign-in so every later timestamp is a known offset from kStart.
    h.clock.set(kStart);
    h.SignIn();
    h.Fire(32, 1, "USB 插入");
}

// What the next start of the program hands to the queues, given the journal
// a crash left (and, optionally, files the queues left).
struct NextStart {
    // Recovery runs during SignIn, so the journal and any queue files must exist before it.
    // prepare gets the folder with a trailing slash so callers only append a file name.
    explicit NextStart(const std::string& journal,
                       const std::function<void(const std::string&)>& prepare = {}) {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before SignIn reads it.
        std::ofstream(JournalPath(h), std::ios::binary) << journal;
        if (prepare)
            prepare(h.data.path() + "/");
        // One hour later, so times set by the recovery cannot be mistaken for times from the
        // crashed session.
        h.clock.set(kStart.addMsecs(3600 * 1000));
        h.SignIn();
    }
    AgentHarness h;
};

// Every step of the line until the "crash", then the journal it left.
std::string CrashDuring(const std::function<void(AgentHarness&)>& steps) {
    AgentHarness h;
    Ready(h);
    steps(h);
    // The journal is read while the harness still exists and before any hang-up event, which is
    // the state a crash would leave on disk.
    return ReadAll(JournalPath(h));
}

void AnswerFrom(AgentHarness& h, const std::string& number) {
    h.Fire(0, 1);
    h.Fire(2, 0, number);
    h.Fire(0, 2);
    h.Advance(1000);
    h.Fire(3);
}

TEST(CallJournal, AnsweredCallCutShortGoesOutWithItsRecording) {
    const std::string journal = CrashDuring([](AgentHarness& h) {
        AnswerFrom(h, "13800138000");
        h.Advance(3000);
    });
    NextStart next(journal);
    const UploadRecord& u = *next.h.uploads;
    ASSERT_EQ(u.talkLogs.size(), 1u);
    const TTalkInfo& log = u.talkLogs[0];
    EXPECT_EQ(log.TalkType, kCallTypeIncoming);
    EXPECT_EQ(log.CallerID, "13800138000");
    EXPECT_EQ(log.tmStart, kStart.addMsecs(1000));
    EXPECT_EQ(log.tmEnd, log.tmStart);  // no refresh yet, and no recording file to read
    EXPECT_EQ(log.UserID, 1001);
    EXPECT_EQ(log.EnterpriseName, "演示企业");
    ASSERT_FALSE(log.locFile.empty());
    ASSERT_EQ(u.vocFiles.size(), 1u);
    EXPECT_EQ(u.vocFiles[0], (TVocFileInfo{1001, log.guidVocID, log.locFile}));
    EXPECT_TRUE(Leftover(next.h).empty()) << "handed over, so out of the journal";
    EXPECT_EQ(testsupport::CountOf(next.h.LogText(), "补交中断的通话 " + log.guidVocID), 1u);
}

// Answered at +1 s, crashed at +13 s: refreshes fall 5 s and 10 s into the call, so the recovered
// call ends at the last one, 10 000 ms after its start.
TEST(CallJournal, LongCallEndsAtItsLastRefresh) {
    const std::string journal = CrashDuring([](AgentHarness& h) {
        AnswerFrom(h, "13800138000");
        h.Advance(12000);
    });
    NextStart next(journal);
    ASSERT_EQ(next.h.uploads->talkLogs.size(), 1u);
    const TTalkInfo& log = next.h.uploads->talkLogs[0];
    EXPECT_EQ(log.tmEnd.toMsecs() - log.tmStart.toMsecs(), 10000);
}

TEST(CallJournal, RefreshesEveryFiveSecondsOnly) {
    AgentHarness h;
    Ready(h);
    AnswerFrom(h, "13800138000");
    // Measures the last journal line. Searching back from before - 2 skips the file's final
    // newline, so lineLength includes exactly one trailing newline.
    const std::size_t before = ReadAll(JournalPath(h)).size();
    const std::size_t line = ReadAll(JournalPath(h)).rfind('\n', before - 2);
    const std::size_t lineLength = before - line - 1;
    // 60 s at one refresh per 5 s should add about 12 lines of that length. The 0.5 tolerance
    // allows refresh lines to differ slightly in length.
    h.Advance(60000);
    const std::size_t grown = ReadAll(JournalPath(h)).size() - before;
    EXPECT_NEAR(static_cast<double>(grown) / static_cast<double>(lineLength), 12.0, 0.5);
}

TEST(CallJournal, HourLongCallKeepsItsJournalSmall) {
    AgentHarness h;
    Ready(h);
    AnswerFrom(h, "13800138000");
    // An hour means roughly 720 refreshes, yet the file must stay under 300 KiB. The one leftover
    // call's alive time is the answer at +1 s plus 3600 s, which lands exactly on a refresh.
    h.Advance(3600 * 1000);
    EXPECT_LT(fs::file_size(JournalPath(h)), 300u * 1024);
    const TJournalledCalls left = Leftover(h);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].second.alive, kStart.addMsecs(3601 * 1000));
}

TEST(CallJournal, CallThatOnlyRangIsMissed) {
    const std::string journal = CrashDuring([](AgentHarness& h) {
        // Ringing at kStart with no conversation afterwards is recovered as a missed call: start
        // and end both kStart, and no recording.
        h.Fire(2, 0, "075526261234");
        h.Fire(0, 1);
        h.Advance(2000);
    });
    NextStart next(journal);
    ASSERT_EQ(next.h.uploads->talkLogs.size(), 1u);
    const TTalkInfo& log = next.h.uploads->talkLogs[0];
    EXPECT_EQ(log.TalkType, kCallTypeMissed);
    EXPECT_EQ(log.CallerID, "075526261234");
    EXPECT_EQ(log.tmStart, kStart);
    EXPECT_EQ(log.tmEnd, log.tmStart);
    EXPECT_TRUE(log.locFile.empty());
    EXPECT_TRUE(next.h.uploads->vocFiles.empty());
}

TEST(CallJournal, OutgoingCallCutShortBeforeItsConversationLeavesNothing) {
    // Only two digits are dialled and no time passes, so the recovery hands over neither record
    // and clears the journal.
    const std::string journal = CrashDuring([](AgentHarness& h) {
        h.Fire(3);
        h.Fire(5, 0, "1");
        h.Fire(5, 0, "3");
    });
    NextStart next(journal);
    EXPECT_TRUE(next.h.uploads->talkLogs.empty());
    EXPECT_TRUE(next.h.uploads->vocFiles.empty());
    EXPECT_TRUE(Leftover(next.h).empty());
}

TEST(CallJournal, OutgoingConversationCutShortIsAnOutgoingCall) {
    const std::string journal = CrashDuring([](AgentHarness& h) {
        h.Fire(3);
        // Digits arrive one event at a time. The recovered CallerID is the whole dialled number.
        for (const char digit : std::string("13800138000"))
            h.Fire(5, 0, std::string(1, digit));
        h.Advance(2000);
    });
    NextStart next(journal);
    ASSERT_EQ(next.h.uploads->talkLogs.size(), 1u);
    EXPECT_EQ(next.h.uploads->talkLogs[0].TalkType, kCallTypeOutgoing);
    EXPECT_EQ(next.h.uploads->talkLogs[0].CallerID, "13800138000");
    EXPECT_EQ(next.h.uploads->vocFiles.size(), 1u);
}

// Three finished calls: answered, missed and outgoing with nothing dialled. Only the first two
// produce call logs, and none may stay in the journal.
TEST(CallJournal, FinishedCallsLeaveNothingBehind) {
    AgentHarness h;
    Ready(h);
    AnswerFrom(h, "13800138000");
    h.Advance(2000);
    h.Fire(4);
    h.Fire(0, 1);
    h.Advance(7000);  // missed
    h.Fire(3);
    h.Fire(4);  // outgoing, nothing dialled
    EXPECT_EQ(h.uploads->talkLogs.size(), 2u);
    EXPECT_TRUE(Leftover(h).empty());
}

// A crash between the hand-over and the journal's removal: the next start
// finds the records in the queues' files and hands over only what is missing.
TEST(CallJournal, RecoveryHandsOverOnlyWhatTheQueuesLack) {
    AgentHarness first;
    Ready(first);
    AnswerFrom(first, "13800138000");
    first.Advance(2000);
    // The journal as it was an instant before the hang-up, and the record the hang-up made.
    const std::string journal = ReadAll(JournalPath(first));
    first.Fire(4);
    ASSERT_EQ(first.uploads->talkLogs.size(), 1u);
    const TTalkInfo handedOver = first.uploads->talkLogs[0];

    // Only the call-log queue's journal is written, with an add and a delivery under one id. The
    // recording queue has no entry, so the recovery must hand over the recording alone, matched by
    // guidVocID.
    NextStart next(journal, [&](const std::string& folder) {
        // Sent already: added and delivered in the call-log queue's journal.
        std::ofstream(folder + kCallLogJournalFile, std::ios::binary)
            << TRecordJournal::FormatLine('A', 7, FieldToXmlText(TalkInfoAttributes(handedOver)))
            << TRecordJournal::FormatLine('D', 7, "");
    });
    EXPECT_TRUE(next.h.uploads->talkLogs.empty()) << "the call log went out before the crash";
    ASSERT_EQ(next.h.uploads->vocFiles.size(), 1u) << "the recording had not been handed over";
    EXPECT_EQ(next.h.uploads->vocFiles[0].guidVocID, handedOver.guidVocID);
    EXPECT_TRUE(Leftover(next.h).empty());
}

// A crash during the recovery itself: recovering twice hands over once.
TEST(CallJournal, RecoveryInterruptedAndRepeatedHandsOverOnce) {
    const std::string journal = CrashDuring([](AgentHarness& h) {
        AnswerFrom(h, "13800138000");
        h.Advance(3000);
    });
    std::string afterRecovery;
    TTalkInfo recovered;
    {
        NextStart next(journal);
        ASSERT_EQ(next.h.uploads->talkLogs.size(), 1u);
        recovered = next.h.uploads->talkLogs[0];
        afterRecovery = ReadAll(JournalPath(next.h));
    }
    // The queue had taken the call log, the program died before the journal's removal.
    NextStart again(journal, [&](const std::string& folder) {
        std::ofstream(folder + kCallLogJournalFile, std::ios::binary)
            << TRecordJournal::FormatLine('A', 1, FieldToXmlText(TalkInfoAttributes(recovered)));
        // The recording queue's journal name is written out literally here, unlike the call-log
        // queue's constant.
        std::ofstream(folder + "TAVocRecords.journal", std::ios::binary)
            << TRecordJournal::FormatLine('A', 1,
                                          FieldToXmlText({{"UserID", "1001"},
                                                          {"guidVocID", recovered.guidVocID},
                                                          {"locFile", recovered.locFile}}));
    });
    EXPECT_TRUE(again.h.uploads->talkLogs.empty());
    EXPECT_TRUE(again.h.uploads->vocFiles.empty());
    EXPECT_TRUE(Leftover(again.h).empty());
    // And the journal the completed recovery left names nothing more.
    NextStart third(afterRecovery);
    EXPECT_TRUE(third.h.uploads->talkLogs.empty());
}

// The queues could not write their journals (a full disk): the call stays in
// the call journal until they could.
TEST(CallJournal, HandedOverCallStaysUntilTheQueuesAreOnDisk) {
    AgentHarness h;
    Ready(h);
    // While the queues report their records as not on disk, the ended call stays in the journal as
    // Ended, with the exact record that was handed over.
    h.uploads->recordsOnDisk = false;
    AnswerFrom(h, "13800138000");
    h.Advance(1000);
    h.Fire(4);
    ASSERT_EQ(h.uploads->talkLogs.size(), 1u);
    TJournalledCalls left = Leftover(h);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].second.phase, TCallPhase::Ended);
    EXPECT_EQ(left[0].second.talk, h.uploads->talkLogs[0]);
    h.uploads->recordsOnDisk = true;
    // Once the queues are on disk, the next refresh within 5 s clears the journal.
    h.Advance(5000);
    EXPECT_TRUE(Leftover(h).empty());
}

// The journal cannot be written at all: one message, and every call log still goes out.
TEST(CallJournal, UnwritableJournalGivesOneMessageAndLosesNoCall) {
    AgentHarness h;
    // A directory at the journal's path makes every write fail. Both calls must still be handed
    // over, with one message box text and one log line in total.
    fs::create_directories(JournalPath(h));  // a folder where the file should be
    Ready(h);
    for (const char* number : {"13800138000", "13912345678"}) {
        AnswerFrom(h, number);
        h.Advance(11000);
        h.Fire(4);
    }
    ASSERT_EQ(h.uploads->talkLogs.size(), 2u);
    EXPECT_EQ(h.uploads->talkLogs[1].CallerID, "13912345678");
    ASSERT_EQ(h.box->texts().size(), 1u);
    EXPECT_NE(h.box->texts()[0].find("通话记录无法写入磁盘"), std::string::npos)
        << h.box->texts()[0];
    EXPECT_EQ(testsupport::CountOf(h.LogText(), "通话记录无法写入磁盘"), 1u);
}

// The decisions of the recovery, call by call.
TEST(CallRecovery, FinishesEachPhaseWithWhatWasKnown) {
    TJournalledCall talking;
    talking.phase = TCallPhase::Talking;
    talking.talk.guidVocID = "{G}";
    talking.talk.UserID = 1001;
    talking.talk.TalkType = kCallTypeIncoming;
    talking.talk.tmStart = kStart;
    talking.talk.locFile = "/d/VocFile/x.mp3";
    talking.alive = kStart.addMsecs(5000);
    talking.withRecording = true;
    // Written 7.5 s in, later than the last refresh at 5 s, so the recording's write time becomes
    // the end.
    const platform::DateTime written = kStart.addMsecs(7500);

    TRecoveredCall r = RecoverCall(talking, {}, written);
    ASSERT_TRUE(r.callLog && r.recording);
    EXPECT_EQ(r.callLog->tmEnd, written) << "the recording was written after the last refresh";
    EXPECT_EQ(*r.recording, (TVocFileInfo{1001, "{G}", "/d/VocFile/x.mp3"}));

    // Written at 0.1 s, earlier than alive at 5 s, so the end falls back to the last refresh: the
    // later of the two wins.
    r = RecoverCall(talking, {}, kStart.addMsecs(100));
    EXPECT_EQ(r.callLog->tmEnd, talking.alive);

    // The first set is the guidVocIDs already queued as call logs, the second those queued as
    // recordings. With both holding {G}, nothing is handed over.
    r = RecoverCall(talking, TQueuedCalls{{"{G}"}, {"{G}"}}, std::nullopt);
    EXPECT_FALSE(r.callLog || r.recording);

    TJournalledCall demo = talking;
    demo.withRecording = false;
    r = RecoverCall(demo, {}, std::nullopt);
    EXPECT_TRUE(r.callLog && !r.recording) << "a simulated call has no recording";

    TJournalledCall ended = talking;
    ended.phase = TCallPhase::Ended;
    ended.talk.tmEnd = kStart.addMsecs(9000);
    // An ended call whose log is already queued still hands over its recording when the recording
    // queue lacks it.
    r = RecoverCall(ended, TQueuedCalls{{"{G}"}, {}}, written);
    EXPECT_FALSE(r.callLog);
    ASSERT_TRUE(r.recording);

    // Even with withRecording set, a missed call hands over no recording. Its recorded tmEnd of 9
    // s is kept, not replaced by a refresh or a write time.
    ended.talk.TalkType = kCallTypeMissed;
    r = RecoverCall(ended, {}, std::nullopt);
    EXPECT_EQ(r.callLog->tmEnd, kStart.addMsecs(9000)) << "an ended call keeps its record";
    EXPECT_FALSE(r.recording) << "a missed call has no recording";
}

TEST(CallRecovery, JournalledCallsReadBackAsWritten) {
    TJournalledCall call;
    call.phase = TCallPhase::Talking;
    call.talk.guidVocID = "{A}";
    // Quotes, angle brackets, an ampersand, a space and non-ASCII text must all survive the
    // encoding, which is XML-like.
    call.talk.CallerID = "广东 \"引号\" <&>";
    call.talk.tmStart = kStart;
    call.talk.tmEnd = kStart;
    call.alive = kStart.addMsecs(4321);
    call.withRecording = true;
    TJournalledCall back;
    std::string error;
    ASSERT_TRUE(DecodeJournalledCall(EncodeJournalledCall(call), back, error)) << error;
    EXPECT_EQ(back, call);
    // A Phase value of 9 is rejected. Decoding reports failure rather than guessing.
    EXPECT_FALSE(DecodeJournalledCall("<Field Phase=\"9\"/>", back, error));
}

}  // namespace
