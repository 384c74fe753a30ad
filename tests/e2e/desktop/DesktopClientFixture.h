// One desktop client as an agent runs it, on a private X display, against the
// demo service program, with the virtual box in its program folder and a fresh
// data folder prepared as after a first run ("记住密码" and "自动登录" ticked).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DemoServiceProcess.h"
#include "SpawnedProcess.h"
#include "XvfbDisplay.h"
#include "tests/support/TempDir.h"

namespace e2e {

class DesktopClientTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Extra BizAgent settings for the client's RodiZerad.ini, before StartClient.
    std::map<std::string, std::string> settings_;

    // Starts quorvel and waits until it has signed in and its first pop-up page is ready.
    void StartClient();
    std::unique_ptr<SpawnedProcess> LaunchClient(const std::string& outputName);
    // One command to the virtual box; true when uboxctl accepted it.
    bool Box(const std::vector<std::string>& command);
    // A ring with a caller number, as the exchange sends it.
    void Ring(const std::string& number);
    // xdotool on the test's display.
    ProgramResult X(const std::vector<std::string>& arguments);
    // A screenshot of the display into the test's output folder.
    void Screenshot(const std::string& name);

    // Page events the page reported, "code handle params", once at least `count` arrived.
    std::vector<std::string> WaitForPageEvents(
        std::size_t count, std::chrono::seconds limit = std::chrono::seconds(30));
    bool WaitForCallLogs(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(30));
    std::string ClientLog() const;    // every log file of the data folder
    std::string Diagnostics() const;  // the client's output and log, for failure messages

    testsupport::TempDir tmp_;
    std::string program_, data_, runtime_, shots_;
    std::unique_ptr<XvfbDisplay> display_;
    std::unique_ptr<DemoServiceProcess> service_;
    std::unique_ptr<SpawnedProcess> client_;
    std::map<std::string, std::string> env_;
};

}  // namespace e2e
