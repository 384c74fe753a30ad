// The quorvel program as a user starts it: offscreen, with a home folder and a
// runtime folder of its own, and no network behind its version address.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/SingleInstance.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextCount.h"
#include "tools/quorvel-cli/tests/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using testsupport::CountOf;

// Needs QUORVEL_PROGRAM_DIR to be set in the test environment.
std::string Quorvel() {
    return std::string(std::getenv("QUORVEL_PROGRAM_DIR")) + "/quorvel";
}

class ProgramTest : public testing::Test {
  protected:
    // Each test gets its own data folder and an ini whose version address is loopback port 9.
    void SetUp() override {
        std::filesystem::create_directories(home.path() + "/Documents/Quorvel");
        std::filesystem::create_directories(runtime.path());
        // The version address leads nowhere: the login window waits to reconnect.
        testsupport::WriteFile(dataDir() + "RodiZerad.ini",
                               "[BizAgent]\r\nurlVerInfo=http://127.0.0.1:9/v/\r\n");
    }
    std::string dataDir() const { return home.path() + "/Documents/Quorvel/"; }
    // QT_QPA_PLATFORM is set, so ChooseQtPlatform leaves it at offscreen, and the empty
    // WAYLAND_DISPLAY keeps any Wayland session of the host out. shown is passed as
    // QUORVEL_REPORT_SHOWN: "1" prints the progress lines, while "exit" would also make the client
    // leave after hand-over.
    std::map<std::string, std::string> Env(const std::string& shown = "1") const {
        return {{"HOME", home.path()},
                {"XDG_RUNTIME_DIR", runtime.path()},
                {"XDG_CONFIG_HOME", home.path() + "/.config"},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"QUORVEL_REPORT_SHOWN", shown},
                {"WAYLAND_DISPLAY", ""}};
    }
    std::string LogText() const {
        std::string all;
        std::error_code ec;
        // The error_code form makes a missing Log folder yield empty text instead of throwing.
        for (auto& e : std::filesystem::directory_iterator(dataDir() + "Log", ec))
            all += testsupport::ReadFile(e.path().string());
        return all;
    }
    std::unique_ptr<ChildProcess> StartClient() {
        auto c = std::make_unique<ChildProcess>(std::vector<std::string>{Quorvel()}, Env());
        // EXPECT rather than ASSERT: a start that never shows its login window is reported with
        // its standard error, and the test goes on with the process.
        EXPECT_TRUE(c->WaitForLines(1, 10s)) << c->Err();
        return c;
    }
    testsupport::TempDir home;
    testsupport::TempDir runtime;
};

// Both options are answered before any window or log exists; the version check looks only for the
// "quorvel 1." prefix.
TEST_F(ProgramTest, HelpAndVersionAnswerWithoutAWindowOrALog) {
    for (const std::string option : {"--help", "--version"}) {
        const RunResult r = RunProgram({Quorvel(), option}, "", Env());
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out.find("login window shown"), std::string::npos);
        EXPECT_NE(r.out.find(option == "--help" ? "Usage: quorvel" : "quorvel 1."),
                  std::string::npos);
    }
    // An unknown option exits with status 2, and because parsing ends before the log is set up, no
    // Log folder appears.
    const RunResult bad = RunProgram({Quorvel(), "--bogus"}, "", Env());
    EXPECT_EQ(bad.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dataDir() + "Log"));
}

TEST_F(ProgramTest, SecondStartBringsTheFirstForwardAndLeavesWithoutALogLine) {
    auto first = StartClient();
    const std::string logBefore = LogText();
    // The shell's constructor writes the start line, and the platform name is logged once the
    // application exists.
    EXPECT_EQ(CountOf(logBefore, "[RUN] 启动"), 1u);
    EXPECT_NE(logBefore.find("<RUN> 界面平台: offscreen"), std::string::npos);

    const auto t0 = std::chrono::steady_clock::now();
    const RunResult second = RunProgram({Quorvel()}, "", Env());
    EXPECT_EQ(second.status, 0);
    // The second start must answer within a second and print nothing, which shows it never reached
    // the login window.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_EQ(second.out, "");  // no login window
    std::this_thread::sleep_for(100ms);
    // The first instance goes on logging (its version check); the second wrote nothing.
    const std::string logAfter = LogText();
    // The first client's log may grow, but it must keep its earlier text as a prefix, and the
    // start and platform lines must still appear once each.
    EXPECT_EQ(logAfter.compare(0, logBefore.size(), logBefore), 0);
    EXPECT_EQ(CountOf(logAfter, "[RUN] 启动"), 1u);
    EXPECT_EQ(CountOf(logAfter, "界面平台"), 1u);

    // SIGTERM runs the exit sequence.
    first->Signal(SIGTERM);
    // The exit status must be 0 after SIGTERM; the log then shows the signal and the exit line,
    // and the single-instance marker in the runtime folder is gone.
    EXPECT_EQ(first->Wait(10s), 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("<RUN> 收到结束信号"), std::string::npos);
    EXPECT_NE(log.find("<RUN> ------ 退出 ------"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(runtime.path() + "/" + platform::kSingleInstanceMarker));
}

TEST_F(ProgramTest, ANumberHandedToTheRunningClientWaitsForItsSignIn) {
    auto first = StartClient();
    // Each link start must hand its number to the running client and leave with status 0 and no
    // output.
    for (const std::string link : {"tel:138-0013-8000", "callto:10086"}) {
        const RunResult handed = RunProgram({Quorvel(), link}, "", Env());
        EXPECT_EQ(handed.status, 0) << handed.err;
        EXPECT_EQ(handed.out, "");
    }
    const auto waits = [&] {
        return LogText().find("<RUN> 拨号请求 10086 等待登录完成") != std::string::npos;
    };
    // Polls the log for up to 10 seconds for the later number, since the hand-over reaches the log
    // asynchronously.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!waits() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    const std::string log = LogText();
    EXPECT_NE(log.find("<RUN> 拨号请求 138-0013-8000 等待登录完成"), std::string::npos) << log;
    // The earlier request is replaced by the later one and logged as a warning, and there is still
    // only one start line.
    EXPECT_NE(log.find("<WARN> 拨号请求 138-0013-8000 被新的请求取代"), std::string::npos);
    EXPECT_TRUE(waits()) << log;
    EXPECT_EQ(CountOf(log, "[RUN] 启动"), 1u);
    // A number that cannot be handed over is refused before anything starts.
    const RunResult bad = RunProgram({Quorvel(), "--dial"}, "", Env());
    // --dial with nothing after it fails in parsing with status 2, while the first client keeps
    // running.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--dial needs a number"), std::string::npos) << bad.err;
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Wait(10s), 0);
}

TEST_F(ProgramTest, AStaleSocketDoesNotStopAStart) {
    // A socket file is bound at the marker path and its descriptor closed without unlinking, so
    // the file stays with no listener behind it.
    const std::string path = runtime.path() + "/" + platform::kSingleInstanceMarker;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);  // left behind, as by a process that died
    // The start must still reach its login window and exit with 0 on SIGINT.
    auto client = StartClient();
    client->Signal(SIGINT);
    EXPECT_EQ(client->Wait(10s), 0);
}

TEST_F(ProgramTest, TwentyStartsAtOnceLeaveExactlyOneRunning) {
    std::vector<std::unique_ptr<ChildProcess>> starts;
    // Twenty clients start at once with the same runtime folder; exactly one may show a login
    // window, and the rest leave as second starts.
    for (int i = 0; i < 20; ++i)
        starts.push_back(
            std::make_unique<ChildProcess>(std::vector<std::string>{Quorvel()}, Env()));
    int running = 0;
    for (auto& s : starts)
        running += s->WaitForLines(1, 15s) ? 1 : 0;
    EXPECT_EQ(running, 1);
    // Every process, including those that have already left, is signalled and must end with status
    // 0.
    for (auto& s : starts)
        s->Signal(SIGTERM);
    for (auto& s : starts)
        EXPECT_EQ(s->Wait(15s), 0);
}

}  // namespace
