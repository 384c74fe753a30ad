// quorvel with a fresh data folder signs in by itself against the demo service
// ("记住密码" and "自动登录" ticked), shows its main window, and a call rung on
// the virtual box reaches the service as a call log and a recording.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "client/service/ApiSignature.h"
#include "tests/support/TempDir.h"
#include "tools/demo-service/src/DemoSeed.h"
#include "tools/demo-service/src/DemoService.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kPassword = "pw-Zq7!xv";

class DesktopSignInEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = tmp_.file("program");
        data_ = tmp_.file("home/Documents/Quorvel/");
        for (const std::string& dir : {program_, data_, tmp_.file("runtime")})
            fs::create_directories(dir);
        for (const char* file : {E2E_PENDREL_LIBRARY, E2E_CAUBOX_LIBRARY, E2E_DIAL_RULES})
            fs::copy_file(file, fs::path(program_) / fs::path(file).filename());
        demo::DemoServiceOptions o;
        o.port = 0;
        o.dataDir = tmp_.file("service");
        service_ = std::make_unique<demo::DemoService>(o);
        std::string error;
        ASSERT_TRUE(service_->start(error)) << error;
        // A password that no GUID, time or file name in the log can contain by chance.
        service_->database().addUser(
            {8009, demo::kSeedEnterpriseId, "agent9", kPassword, "孙七", "演示中心_01", 1});
        testsupport::WriteFile(
            data_ + "RodiZerad.ini",
            "[BizAgent]\r\nurlVerInfo=" + service_->baseUrl() +
                "/verinfo/QuorvelVerInfo/\r\nNetProbeUrl=" + service_->baseUrl() +
                "/probe\r\nCompany=demo\r\nUser=agent9\r\nLogPSW=1\r\nPSW=" + kPassword +
                "\r\nAutoLogin=1\r\n");
    }

    bool Box(const std::vector<std::string>& command) {
        std::vector<std::string> argv = {E2E_UBOXCTL, "-s", tmp_.file("box.sock")};
        argv.insert(argv.end(), command.begin(), command.end());
        return RunProgram(argv).status == 0;
    }

    std::string LogText() const {
        std::string all;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(data_ + "Log", ec))
            all += testsupport::ReadFile(e.path().string());
        return all;
    }

    testsupport::TempDir tmp_;
    std::string program_, data_;
    std::unique_ptr<demo::DemoService> service_;
};

TEST_F(DesktopSignInEndToEnd, SignsInByItselfAndACallReachesTheService) {
    ChildProcess client({E2E_QUORVEL}, {{"HOME", tmp_.file("home")},
                                        {"XDG_RUNTIME_DIR", tmp_.file("runtime")},
                                        {"XDG_CONFIG_HOME", tmp_.file("config")},
                                        {"QUORVEL_PROGRAM_DIR", program_},
                                        {"QUORVEL_REPORT_SHOWN", "1"},
                                        {"CAUBOX_CONTROL", tmp_.file("box.sock")},
                                        {"PENDREL_NO_MESSAGE_BOX", "1"},
                                        {"WAYLAND_DISPLAY", ""}});
    ASSERT_TRUE(client.WaitForLines(2, 30s)) << client.Out() << client.Err() << LogText();
    EXPECT_EQ(client.OutLines().at(1), "quorvel: main window shown");

    // The box comes up once the signed-in agent opened the device.
    bool ringing = false;
    for (int i = 0; i < 100 && !(ringing = Box({"ring"})); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(ringing) << LogText();
    ASSERT_TRUE(Box({"cid", "13800138000"}));
    ASSERT_TRUE(Box({"ring"}));
    ASSERT_TRUE(Box({"offhook"}));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Box({"onhook"}));

    std::size_t logs = 0, recordings = 0;
    for (int i = 0; i < 200 && (logs == 0 || recordings == 0); ++i) {
        std::this_thread::sleep_for(50ms);
        logs = service_->database().callLogs().size();
        recordings = service_->database().recordings().size();
    }
    EXPECT_EQ(logs, 1u) << LogText();
    EXPECT_EQ(recordings, 1u) << LogText();

    client.Signal(SIGTERM);
    EXPECT_EQ(client.Wait(20s), 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("<RUN> ------ 退出 ------"), std::string::npos);
    // Neither the password nor its digest (which signs in as well) is in the log.
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find(service::Md5Hex(kPassword)), std::string::npos);
}

}  // namespace
