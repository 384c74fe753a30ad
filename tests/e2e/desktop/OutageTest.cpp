// The service refusing call logs and recordings for a minute while the agent
// takes calls: the client's log stays short, the status bar says what waits,
// and once the service is back every record arrives, each once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "DesktopClientFixture.h"
#include "tests/support/TextCount.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using OutageTest = DesktopClientTest;

// A query parameter of a request target, percent-decoded.
std::string QueryValue(const std::string& target, const std::string& key) {
    const std::string marker = "&" + key + "=";
    const std::size_t at = target.find(marker);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + marker.size();
    return PercentDecode(target.substr(from, target.find('&', from) - from));
}

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(OutageTest, AMinuteWithoutTheServiceIsQuietAndLosesNothing) {
    StartClient();
    const std::size_t linesBefore = Lines(ClientLog());
    RefuseUploads();
    const auto outage = Clock::now();
    const std::vector<std::string> numbers = {"13800138000", "13912345678", "01062345678"};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        std::this_thread::sleep_until(outage + std::chrono::seconds(20 * i));
        AnsweredCall(numbers[i]);
    }
    std::this_thread::sleep_until(outage + 60s);  // the outage lasts a minute
    Screenshot("status-bar-with-records-waiting");
    EXPECT_TRUE(service_->CallLogs().empty());

    service_->Admin("DELETE", "/admin/faults");
    const auto back = Clock::now();
    ASSERT_TRUE(WaitForCallLogs(numbers.size(), 60s)) << Diagnostics();
    ASSERT_TRUE(WaitFor([&] { return service_->Recordings().size() == numbers.size(); }, 60s))
        << Diagnostics();
    const auto arrived = Clock::now() - back;
    EXPECT_LT(arrived, 60s);

    // Each record went through once.
    std::map<std::string, int> callLogs;
    int recordings = 0;
    for (const Json& r : service_->Requests()) {
        if (r.value("status", 0) != 200)
            continue;
        const std::string target = r.value("target", std::string());
        if (target.find("M=1002") != std::string::npos)
            ++callLogs[QueryValue(target, "TeleNumber")];
        if (target.find("/UploadFiles/") != std::string::npos)
            ++recordings;
    }
    for (const std::string& n : numbers)
        EXPECT_EQ(callLogs[n], 1) << n;
    EXPECT_EQ(recordings, static_cast<int>(numbers.size()));

    const std::string log = ClientLog();
    const std::size_t outageLines = Lines(log) - linesBefore;
    std::printf("outage of 60 s with %zu calls: %zu log lines; records all in %.1f s\n",
                numbers.size(), outageLines, std::chrono::duration<double>(arrived).count());
    EXPECT_LE(outageLines, 150u) << log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
    EXPECT_GE(testsupport::CountOf(log, "失败已结束"), 2u) << "both runs end in the log";
}

}  // namespace
}  // namespace e2e
