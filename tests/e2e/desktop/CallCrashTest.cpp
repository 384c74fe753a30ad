// The client killed (SIGKILL) in the middle of a call, and started again: the
// call's records still reach the service, once.
#include <signal.h>

#include <filesystem>
#include <thread>

#include "DesktopClientFixture.h"
#include "tests/support/TextCount.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace e2e {
namespace {

class CallCrashTest : public DesktopClientTest {
  protected:
    void Kill() {
        client_->Signal(SIGKILL);
        client_->Wait(10s);
        ASSERT_FALSE(client_->Running());
    }
    // Rings from `number` and lifts the handset once the page knows of the call.
    void Answer(const std::string& number) {
        const std::size_t before = service_->PageEvents().size();
        Ring(number);
        ASSERT_GT(WaitForPageEvents(before + 1).size(), before) << Diagnostics();
        ASSERT_TRUE(Box({"offhook"}));
    }
    // The recording the service stored, in seconds of sound (mpg123 decodes it).
    double StoredRecordingSeconds() {
        EXPECT_TRUE(WaitFor([&] { return service_->Recordings().size() == 1; }, 30s))
            << Diagnostics();
        if (service_->Recordings().empty())
            return 0;
        const std::string mp3 = service_->Recordings()[0]["storedPath"];
        const std::string wav = tmp_.file("decoded.wav");
        const ProgramResult r = RunToEnd({"/usr/bin/mpg123", "-q", "-w", wav, mp3}, {});
        EXPECT_EQ(r.status, 0) << r.output;
        std::error_code ec;
        const auto bytes = fs::file_size(wav, ec);
        // 8 kHz, 16-bit mono after the 44-byte header.
        return ec || bytes < 44 ? 0 : static_cast<double>(bytes - 44) / 16000.0;
    }
    // Requests the service answered with 200 whose target contains `text`.
    std::size_t Answered(const std::string& text) {
        std::size_t n = 0;
        for (const auto& r : service_->Requests())
            if (r.value("target", std::string()).find(text) != std::string::npos &&
                r.value("status", 0) == 200)
                ++n;
        return n;
    }
};

TEST_F(CallCrashTest, KilledThreeSecondsIntoAnAnsweredCall) {
    StartClient();
    Answer("13800138000");
    std::this_thread::sleep_for(3s);  // the conversation
    Kill();
    ASSERT_TRUE(service_->CallLogs().empty());

    StartClient();
    ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    const demo::Json call = service_->CallLogs()[0];
    EXPECT_EQ(call["TeleNumber"], "13800138000");
    EXPECT_EQ(call["TalkType"], 1);
    EXPECT_GT(call["StopTime"].get<std::string>(), call["StartTime"].get<std::string>());
    EXPECT_FALSE(call["VoiceUri"].get<std::string>().empty());
    const double seconds = StoredRecordingSeconds();
    RecordProperty("recording_ms", static_cast<int>(seconds * 1000));
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 4.0);
    EXPECT_EQ(service_->Recordings()[0]["VocID"], call["VocID"]);
    EXPECT_EQ(testsupport::CountOf(ClientLog(), "补交中断的通话"), 1u) << Diagnostics();
}

TEST_F(CallCrashTest, KilledWhileRingingGivesAMissedCall) {
    StartClient();
    Ring("13912345678");
    ASSERT_FALSE(WaitForPageEvents(1).empty()) << Diagnostics();
    Kill();

    StartClient();
    ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    const demo::Json call = service_->CallLogs()[0];
    EXPECT_EQ(call["TeleNumber"], "13912345678");
    EXPECT_EQ(call["TalkType"], 11);
    EXPECT_EQ(call["StartTime"], call["StopTime"]);
    EXPECT_EQ(call["VoiceUri"], "");
}

TEST_F(CallCrashTest, BoxUnpluggedInACallAndTheClientKilled) {
    StartClient();
    Answer("13800138000");
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(Box({"unplug"}));     // the box finishes its recording
    std::this_thread::sleep_for(1s);  // a second without the box
    Kill();

    StartClient();
    ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    EXPECT_EQ(service_->CallLogs()[0]["TeleNumber"], "13800138000");
    EXPECT_EQ(service_->CallLogs()[0]["TalkType"], 1);
    EXPECT_GE(StoredRecordingSeconds(), 1.5) << "the recording the unplug finished";
}

// Killed again while the next start finishes the call: the records were in
// the upload queues (the service refused them), and the third start must not
// queue them a second time.
TEST_F(CallCrashTest, KilledDuringTheRecoveryHandsOverOnce) {
    StartClient();
    Answer("13800138000");
    std::this_thread::sleep_for(3s);
    Kill();

    RefuseUploads();
    client_ = LaunchClient("quorvel-recovering.out");
    ASSERT_TRUE(
        WaitFor([&] { return ClientLog().find("补交中断的通话") != std::string::npos; }, 60s))
        << Diagnostics();
    Kill();
    service_->Admin("DELETE", "/admin/faults");

    StartClient();
    ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    EXPECT_GE(StoredRecordingSeconds(), 2.0);
    std::this_thread::sleep_for(2s);  // a second copy would follow at once
    const std::string vocId = service_->CallLogs()[0]["VocID"];
    const std::string braced = vocId.substr(1, vocId.size() - 2);  // sent as %7B...%7D
    EXPECT_EQ(Answered("VocID=%7B" + braced + "%7D"), 1u) << Diagnostics();
    EXPECT_EQ(Answered("/UploadFiles/demo.asp"), 1u) << Diagnostics();
    EXPECT_EQ(service_->CallLogs().size(), 1u);
}

}  // namespace
}  // namespace e2e
