// The whole system as an agent uses it: quorvel on an X display (Xvfb) with
// libPendrel.so and the virtual box, the demo service with its pop-up page in
// Qt WebEngine, the box driven by uboxctl. The assertions are on what the
// page and the service received, never on pixels; screenshots are kept.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "DesktopClientFixture.h"
#include "tests/support/TextCount.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace e2e {
namespace {

// The event codes of page events, in order.
std::vector<std::string> Codes(const std::vector<std::string>& events) {
    std::vector<std::string> codes;
    for (const auto& e : events)
        codes.push_back(e.substr(0, e.find(' ')));
    return codes;
}

std::size_t CountFiles(const std::string& folder, const std::string& extension) {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.path().extension() == extension)
            ++n;
    return n;
}

TEST_F(DesktopClientTest, AnsweredIncomingCallReachesThePageAndTheService) {
    StartClient();
    Screenshot("signed-in");
    Ring("13800138000");
    ASSERT_FALSE(WaitForPageEvents(1).empty()) << Diagnostics();
    Screenshot("ringing");
    ASSERT_TRUE(Box({"offhook"}));
    std::this_thread::sleep_for(1500ms);
    Screenshot("talking");
    ASSERT_TRUE(Box({"onhook"}));

    const auto events = WaitForPageEvents(4);
    ASSERT_EQ(Codes(events), (std::vector<std::string>{"2", "5", "4", "6"})) << Diagnostics();
    for (const auto& e : events)
        EXPECT_EQ(e.substr(e.find(' ') + 1, 2), "11") << "pop-up ID of " << e;
    EXPECT_NE(events[0].find(R"("CALLERID":"13800138000")"), std::string::npos) << events[0];

    // The service has the call and its recording; the local file is gone.
    ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    ASSERT_TRUE(WaitFor([&] { return service_->Recordings().size() == 1; }, 30s)) << Diagnostics();
    const demo::Json call = service_->CallLogs()[0];
    EXPECT_EQ(call["TeleNumber"], "13800138000");
    EXPECT_EQ(call["TalkType"], 1);
    EXPECT_TRUE(WaitFor([&] { return CountFiles(data_ + "VocFile", ".mp3") == 0; }, 10s));

    // The page's ActID 2 played the recording, and ActID 1 finished the pop-up, so the next
    // call reuses pop-up 11.
    const std::string vocId = call["VocID"];
    EXPECT_TRUE(WaitFor([&] { return !service_->TargetsContaining("myPlayer.aspx").empty(); }, 10s))
        << Diagnostics();
    EXPECT_TRUE(
        WaitFor([&] { return !service_->TargetsContaining("?command=1&handle=11").empty(); }, 10s))
        << Diagnostics();
    std::this_thread::sleep_for(300ms);  // the command itself reaches the client
    Ring("13912345678");
    const auto next = WaitForPageEvents(5);
    ASSERT_EQ(next.size(), 5u);
    EXPECT_EQ(next[4].substr(0, 5), "2 11 ") << next[4];
}

TEST_F(DesktopClientTest, MissedCallIsListedAndTheLabelCountsIt) {
    StartClient();
    Ring("13800138000");
    // The box stops ringing; 6 s after the last ring the call is missed.
    const auto events = WaitForPageEvents(2, 30s);
    ASSERT_EQ(Codes(events), (std::vector<std::string>{"2", "7"})) << Diagnostics();
    Screenshot("missed");
    EXPECT_TRUE(WaitFor([&] { return ClientLog().find("未接来电(1)") != std::string::npos; }, 10s))
        << Diagnostics();
    ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    EXPECT_EQ(service_->CallLogs()[0]["TalkType"], 11);
}

TEST_F(DesktopClientTest, ServiceDownDuringACallLosesNothing) {
    StartClient();
    Ring("13800138000");
    ASSERT_TRUE(Box({"offhook"}));
    std::this_thread::sleep_for(1s);
    service_->Stop();
    ASSERT_TRUE(Box({"onhook"}));
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(client_->Running()) << Diagnostics();
    service_->Start();  // the same port and database
    ASSERT_TRUE(WaitForCallLogs(1, 60s)) << Diagnostics();
    EXPECT_TRUE(WaitFor([&] { return service_->Recordings().size() == 1; }, 60s)) << Diagnostics();
}

TEST_F(DesktopClientTest, BoxUnpluggedInACallAndPluggedAgainLosesNothing) {
    StartClient();
    Ring("13800138000");
    ASSERT_TRUE(Box({"offhook"}));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(Box({"unplug"}));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(Box({"plug"}));
    std::this_thread::sleep_for(2s);  // the box reports in again
    ASSERT_TRUE(client_->Running()) << Diagnostics();
    // The conversation ends with the next hang-up, as on a real line; its record and the
    // recording the box finished at the unplug reach the service.
    ASSERT_TRUE(Box({"offhook"}));
    ASSERT_TRUE(Box({"onhook"}));
    ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    EXPECT_EQ(service_->CallLogs()[0]["TeleNumber"], "13800138000");
    EXPECT_TRUE(WaitFor([&] { return service_->Recordings().size() == 1; }, 30s)) << Diagnostics();

    // The next call reaches the page as before.
    const std::size_t before = service_->PageEvents().size();
    Ring("13912345678");
    const auto events = WaitForPageEvents(before + 1);
    ASSERT_GT(events.size(), before) << Diagnostics();
    EXPECT_NE(events[before].find(R"("CALLERID":"13912345678")"), std::string::npos)
        << events[before];
    Screenshot("after-replug");
}

TEST_F(DesktopClientTest, KilledBetweenHangUpAndUploadSendsAfterRestartOnce) {
    StartClient();
    // The service refuses call logs and recordings until told otherwise.
    RefuseUploads();
    AnsweredCallNotDelivered();
    client_->Signal(SIGKILL);
    client_->Wait(10s);
    client_.reset();

    service_->Admin("DELETE", "/admin/faults");
    StartClient();
    ASSERT_TRUE(WaitForCallLogs(1, 60s)) << Diagnostics();
    ASSERT_TRUE(WaitFor([&] { return service_->Recordings().size() == 1; }, 60s)) << Diagnostics();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(service_->CallLogs().size(), 1u);
    EXPECT_EQ(service_->Recordings().size(), 1u);
}

TEST_F(DesktopClientTest, SecondStartRaisesTheFirstAndEnds) {
    StartClient();
    const auto starts = [&] { return testsupport::CountOf(ClientLog(), "[RUN] 启动"); };
    ASSERT_EQ(starts(), 1u);
    auto second = LaunchClient("second.out");
    EXPECT_EQ(second->Wait(5s), 0) << second->Output();
    EXPECT_TRUE(client_->Running());
    EXPECT_EQ(starts(), 1u) << "the second start wrote to the log";
}

TEST_F(DesktopClientTest, OutgoingCallDialledFromTheDialPad) {
    settings_["PopupCallout"] = "1";
    StartClient();
    ASSERT_TRUE(Box({"offhook"}));
    // The logo at the top left of the main window opens the dial pad.
    ASSERT_EQ(X({"mousemove", "37", "62", "click", "1"}).status, 0);
    std::string pad;
    ASSERT_TRUE(WaitFor(
        [&] {
            const ProgramResult r = X({"search", "--onlyvisible", "--name", "拨号盘"});
            pad = r.output.substr(0, r.output.find('\n'));
            return r.status == 0 && !pad.empty();
        },
        10s))
        << Diagnostics();
    ASSERT_EQ(X({"windowfocus", "--sync", pad}).status, 0);
    ASSERT_EQ(X({"type", "--delay", "50", "13800138000"}).status, 0);
    ASSERT_EQ(X({"key", "Return"}).status, 0);
    Screenshot("dialled");

    const auto events = WaitForPageEvents(1);
    ASSERT_FALSE(events.empty()) << Diagnostics();
    EXPECT_EQ(events[0].substr(0, 2), "2 ") << events[0];
    EXPECT_NE(events[0].find(R"("CALLTYPE":2)"), std::string::npos) << events[0];
    EXPECT_NE(events[0].find(R"("CALLERID":"13800138000")"), std::string::npos) << events[0];
    // Typed off-hook, each digit went out once; Return sent nothing again.
    const ProgramResult status = RunToEnd({E2E_UBOXCTL, "-s", tmp_.file("box.sock"), "status"}, {});
    EXPECT_NE(status.output.find(R"(dtmf_sent="13800138000")"), std::string::npos) << status.output;
    ASSERT_TRUE(Box({"onhook"}));
    ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    EXPECT_EQ(service_->CallLogs()[0]["TalkType"], 2);
    EXPECT_EQ(service_->CallLogs()[0]["TeleNumber"], "13800138000");
}

TEST_F(DesktopClientTest, ExitLeavesNoProcessNoSocketAndWritesWhatIsQueued) {
    StartClient();
    // The service refuses the call log and the recording, so both stay queued.
    RefuseUploads();
    AnsweredCallNotDelivered();

    const pid_t pid = client_->pid();
    client_->Signal(SIGTERM);  // as "退出"
    EXPECT_EQ(client_->Wait(30s), 0) << Diagnostics();
    // No browser process of the client is left.
    EXPECT_TRUE(WaitFor(
        [&] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator("/proc", ec)) {
                std::ifstream status(e.path() / "status");
                std::string line;
                while (std::getline(status, line))
                    if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == pid)
                        return false;
            }
            return true;
        },
        10s));
    std::size_t sockets = 0;
    for (const auto& e : fs::directory_iterator(runtime_))
        if (fs::is_socket(e.status()))
            ++sockets;
    EXPECT_EQ(sockets, 0u) << "the single-instance socket is left";
    // What could not be sent is in the queue files; the journals are gone.
    const std::string callLogs = testsupport::ReadFile(data_ + "TACallLogs.xml");
    EXPECT_NE(callLogs.find("13800138000"), std::string::npos) << callLogs;
    EXPECT_TRUE(fs::exists(data_ + "TAVocRecords.xml"));
    EXPECT_FALSE(fs::exists(data_ + "TACallLogs.journal"));
    EXPECT_FALSE(fs::exists(data_ + "TAVocRecords.journal"));
    EXPECT_NE(ClientLog().find("------ 退出 ------"), std::string::npos) << Diagnostics();
    EXPECT_TRUE(service_->CallLogs().empty());
}

}  // namespace
}  // namespace e2e
