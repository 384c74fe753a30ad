// The demo service failing at one step of the automatic sign-in, with the real
// windows: the client stays up and says what went wrong, an agent can still end
// it at once (the program's SIGTERM runs the same exit as "退出"), and it signs
// in at the next start once the service answers again.
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "DesktopClientFixture.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

struct SignInFault {
    const char* name;
    const char* path;   // the request path the fault applies to
    const char* match;  // and a text of its target
    bool hangs;         // true: the service never answers in time; false: it answers 500
    const char* told;   // in the client's log or a message box; empty: nothing to look for
};

void PrintTo(const SignInFault& fault, std::ostream* out) {
    *out << fault.name;
}

class SignInFaultsTest : public DesktopClientTest,
                         public ::testing::WithParamInterface<SignInFault> {};

TEST_P(SignInFaultsTest, ClientStaysUpEndsAtOnceAndSignsInLater) {
    const SignInFault& fault = GetParam();
    const std::string rule =
        std::string(R"({"path":")") + fault.path + R"(","match":")" + fault.match + R"(","mode":)" +
        (fault.hangs ? R"("delay","delayMs":120000})" : R"("status","status":500})");
    service_->Admin("POST", "/admin/faults", rule);

    WriteSettings();
    client_ = LaunchClient("quorvel.out");
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const auto& target : service_->TargetsContaining(fault.match))
                if (target.rfind(fault.path, 0) == 0)
                    return true;
            return false;
        },
        30s))
        << "the client never asked " << fault.path << "\n"
        << Diagnostics();
    if (*fault.told)
        EXPECT_TRUE(WaitFor(
            [&] { return (ClientLog() + client_->Output()).find(fault.told) != std::string::npos; },
            10s))
            << Diagnostics();
    else
        std::this_thread::sleep_for(1500ms);
    Screenshot("fault");
    ASSERT_TRUE(client_->Running()) << Diagnostics();
    EXPECT_TRUE(service_->TargetsContaining("/Modules/CallPopup.aspx").empty())
        << "signed in past a failed step\n"
        << Diagnostics();

    // Whatever waits for the service, the exit does not.
    const auto t0 = std::chrono::steady_clock::now();
    client_->Signal(SIGTERM);
    EXPECT_EQ(client_->Wait(15s), 0) << Diagnostics();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    EXPECT_NE(ClientLog().find("------ 退出 ------"), std::string::npos) << Diagnostics();

    service_->Admin("DELETE", "/admin/faults");
    StartClient();
    Screenshot("signed-in");
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, SignInFaultsTest,
    ::testing::Values(SignInFault{"VersionHangs", "/verinfo/QuorvelVerInfo/", "", true, ""},
                      SignInFault{"LookUpFails", "/api.aspx", "M=1021", false,
                                  "取云应用配置信息，返回长度为0,系统错误(5001)"},
                      SignInFault{"LookUpHangs", "/api.aspx", "M=1021", true, ""},
                      SignInFault{"AppSignInFails", "/AppLogin.aspx", "", false,
                                  "登录应用系统错误(5002)"},
                      SignInFault{"AppSignInHangs", "/AppLogin.aspx", "", true, ""},
                      SignInFault{"AgentSignInFails", "/api.aspx", "M=1000", false, "State:-1"},
                      SignInFault{"AgentSignInHangs", "/api.aspx", "M=1000", true, ""}),
    [](const ::testing::TestParamInfo<SignInFault>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
