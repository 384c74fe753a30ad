/*
 * Tests the text log against a fake clock in the fixture's own data folder. A file is named from
 * the log name, the yyMMddhhmmss time of its first line and a sequence number. A new series starts
 * when the day changes, and the sequence number advances once the file reaches 1 MiB. The setting
 * BizAgent/EnableLog filters MSG lines, and write failures are reported through the recording
 * message box.
 */
#include "client/core/TxtLog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ShellFixture.h"
#include "platform/Clock.h"

using core::IniWriteInteger;
using core::LogError;
using core::LogMsg;
using core::LogRun;
using core::LogWarn;
using core::SetDataFolder;
using core::SetProcessLog;
using platform::FakeClock;
using testsupport::ReadFile;

namespace {

class TxtLogTest : public ShellFixture {};

TEST_F(TxtLogTest, LineFormatAndFileName) {
    // Each line starts with "[MM-dd hh:mm:ss:mmm] ", with milliseconds padded to three digits (47
    // becomes 047), and ends in CRLF. WriteLog adds no level tag, and UTF-8 text passes through
    // unchanged.
    FakeClock clock({2024, 3, 15, 9, 30, 12, 47});
    auto log = makeLog(clock);
    SetProcessLog(log.get());
    LogRun("登录");
    LogWarn("w");
    LogError("e");
    LogMsg("m");
    log->WriteLog("[RUN] 启动");
    ASSERT_EQ(logFiles(), std::vector<std::string>{"RodiZerad240315093012_0.txt"});
    EXPECT_EQ(ReadFile(dir.file("Log/RodiZerad240315093012_0.txt")),
              "[03-15 09:30:12:047] <RUN> 登录\r\n"
              "[03-15 09:30:12:047] <WARN> w\r\n"
              "[03-15 09:30:12:047] <ERROR> e\r\n"
              "[03-15 09:30:12:047] <MSG> m\r\n"
              "[03-15 09:30:12:047] [RUN] 启动\r\n");
}

TEST_F(TxtLogTest, FirstLineAfterMidnightStartsNewSeries) {
    FakeClock clock({2024, 3, 15, 23, 59, 59, 990});
    auto log = makeLog(clock);
    SetProcessLog(log.get());
    LogRun("before");
    // The new series takes its name from the time of its first line, and its sequence restarts at
    // 0.
    clock.advance(5 * 60 * 1000 + 1234);  // 00:05:01.224
    LogRun("after");
    LogRun("same series");
    EXPECT_EQ(logFiles(), (std::vector<std::string>{"RodiZerad240315235959_0.txt",
                                                    "RodiZerad240316000501_0.txt"}));
    EXPECT_EQ(ReadFile(dir.file("Log/RodiZerad240316000501_0.txt")),
              "[03-16 00:05:01:224] <RUN> after\r\n[03-16 00:05:01:224] <RUN> same series\r\n");
}

TEST_F(TxtLogTest, LineCrossingOneMebibyteStaysAndNextGoesToNextFile) {
    FakeClock clock({2024, 3, 15, 9, 0, 0, 0});
    auto log = makeLog(clock);
    const std::string first = dir.file("Log/RodiZerad240315090000_0.txt");
    // Fill the file to 10 bytes below the limit, then cross it with one line.
    std::filesystem::create_directory(dir.file("Log"));
    // 1048566 bytes plus the 31-byte line (a 21-byte time prefix, 8 text bytes and CRLF) gives
    // 1048597. That is past 1048576, so the line stays in file 0 and the sequence becomes 1 at
    // once.
    testsupport::WriteFile(first, std::string(1048576 - 10, 'x'));
    log->WriteLog("crossing");
    EXPECT_EQ(log->sequenceNumber(), 1);
    log->WriteLog("next");
    EXPECT_EQ(std::filesystem::file_size(first), 1048576u - 10 + 21 + 10);
    EXPECT_EQ(ReadFile(dir.file("Log/RodiZerad240315090000_1.txt")),
              "[03-15 09:00:00:000] next\r\n");
}

TEST_F(TxtLogTest, SizeIsCountedInWholeBlocks) {
    FakeClock clock({2024, 3, 15, 9, 0, 0, 0});
    auto log = makeLog(clock);
    std::filesystem::create_directory(dir.file("Log"));
    // 1 MiB - 128 + 127 bytes after the line: still block 8191, so no roll-over.
    const std::string line = "[03-15 09:00:00:000] a\r\n";  // 24 bytes
    // 1048551 bytes plus one 24-byte line gives 1048575, one byte short of 1 MiB, so the sequence
    // stays 0. The second line brings the file to 1048599 and advances it.
    testsupport::WriteFile(dir.file("Log/RodiZerad240315090000_0.txt"),
                           std::string(1048576 - 1 - line.size(), 'x'));
    log->WriteLog("a");
    EXPECT_EQ(log->sequenceNumber(), 0);
    log->WriteLog("a");
    EXPECT_EQ(log->sequenceNumber(), 1);
}

TEST_F(TxtLogTest, EnableLogZeroDropsOnlyMsgLines) {
    FakeClock clock;
    auto log = makeLog(clock);
    SetProcessLog(log.get());
    // The setting is read on each call, so changing it mid-run takes effect at once. The
    // lower-case key below shows that it matches regardless of case.
    IniWriteInteger("BizAgent", "EnableLog", 0);
    LogMsg("dropped");
    LogRun("r");
    LogWarn("w");
    LogError("e");
    log->WriteLog("direct");
    IniWriteInteger("BizAgent", "enablelog", 2);  // any non-zero value is on
    LogMsg("kept");
    const std::string text = ReadFile(log->currentFileName());
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    for (const char* s : {"<RUN> r", "<WARN> w", "<ERROR> e", "] direct", "<MSG> kept"}) {
        EXPECT_NE(text.find(s), std::string::npos) << s;
    }
}

TEST_F(TxtLogTest, DeletedFolderIsCreatedAgain) {
    FakeClock clock;
    auto log = makeLog(clock);
    // The log folder is made again on the next write when it has been removed.
    log->WriteLog("one");
    std::filesystem::remove_all(dir.file("Log"));
    log->WriteLog("two");
    EXPECT_NE(ReadFile(log->currentFileName()).find("two"), std::string::npos);
}

TEST_F(TxtLogTest, CallsWithoutLogObjectAreIgnored) {
    // With no process log installed, the Log* calls write nothing and show no box.
    SetProcessLog(nullptr);
    LogMsg("x");
    LogRun("x");
    LogWarn("x");
    LogError("x");
    EXPECT_TRUE(logFiles().empty());
    EXPECT_TRUE(box->texts().empty());
}

TEST_F(TxtLogTest, WriteFailureShowsBoxLosesLineAndGoesOn) {
    FakeClock clock({2024, 3, 15, 9, 0, 0, 0});
    auto log = makeLog(clock);
    // A folder where the log file should be makes every open fail.
    std::filesystem::create_directories(dir.file("Log/RodiZerad240315090000_0.txt"));
    log->WriteLog("lost line");
    ASSERT_EQ(box->texts().size(), 1u);
    // The box text is the lost line, a colon, then a non-empty reason. The failure does not
    // advance the sequence, so the next write reuses the same file name.
    EXPECT_EQ(box->texts()[0].rfind("lost line:", 0), 0u);
    EXPECT_GT(box->texts()[0].size(), std::string("lost line:").size());
    EXPECT_EQ(log->sequenceNumber(), 0);

    std::filesystem::remove(dir.file("Log/RodiZerad240315090000_0.txt"));
    log->WriteLog("next try");
    EXPECT_NE(ReadFile(log->currentFileName()).find("next try"), std::string::npos);
}

TEST_F(TxtLogTest, FullDiskShowsOneBoxPerRunOfFailuresAndKeepsTheSeries) {
    FakeClock clock({2024, 3, 15, 9, 0, 0, 0});
    auto log = makeLog(clock);
    std::filesystem::create_directory(dir.file("Log"));
    const std::string file = dir.file("Log/RodiZerad240315090000_0.txt");
    // Writes to /dev/full fail with ENOSPC, which stands in for a full disk.
    std::filesystem::create_symlink("/dev/full", file);
    log->WriteLog("no space");
    log->WriteLog("still no space");
    // Two failures in a row show a single box, and the current file name is kept.
    ASSERT_EQ(box->texts().size(), 1u);
    EXPECT_EQ(box->texts()[0], "no space:" + std::string(std::strerror(ENOSPC)));
    EXPECT_EQ(log->currentFileName(), file);

    // Room again: the line is written; the next failure is a new run with its own box.
    std::filesystem::remove(file);
    log->WriteLog("written");
    EXPECT_NE(ReadFile(file).find("written"), std::string::npos);
    std::filesystem::remove(file);
    std::filesystem::create_symlink("/dev/full", file);
    log->WriteLog("full again");
    ASSERT_EQ(box->texts().size(), 2u);
    EXPECT_EQ(box->texts()[1].rfind("full again:", 0), 0u);
}

TEST_F(TxtLogTest, LogFolderThatCannotBeCreatedDropsSilently) {
    FakeClock clock;
    auto log = makeLog(clock);
    testsupport::WriteFile(dir.file("Log"), "a file, not a folder");
    // A log folder that cannot be created drops the line without any box.
    log->WriteLog("dropped");
    EXPECT_TRUE(box->texts().empty());
}

TEST_F(TxtLogTest, EmptyDataFolderResolvesAgainstCurrentDirectory) {
    SetDataFolder("");
    FakeClock clock;
    auto log = makeLog(clock);
    const auto cwd = std::filesystem::current_path();
    // With an empty data folder, Log is resolved against the working directory at write time. The
    // working directory is restored right after the write so later tests run from where they
    // started.
    std::filesystem::current_path(dir.path());
    log->WriteLog("relative");
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(logFiles().empty());
}

}  // namespace
