// The end-to-end tests' fixture: one whole system per test, screenshots in the
// test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DesktopSystem.h"

namespace e2e {

class DesktopClientTest : public ::testing::Test, public DesktopSystem {
  protected:
    DesktopClientTest()
        : DesktopSystem(std::string(E2E_SCREENSHOTS) + "/" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void StartClient(const std::vector<std::string>& arguments = {}) {
        const std::string error = DesktopSystem::StartClient(arguments);
        ASSERT_TRUE(error.empty()) << error;
    }
    void Ring(const std::string& number) { ASSERT_TRUE(DesktopSystem::Ring(number)); }
    // The service answers call logs and recordings with 500 until its faults are cleared.
    void RefuseUploads() {
        service_->Admin("POST", "/admin/faults",
                        R"({"path":"/api.aspx","match":"M=1002","mode":"status","status":500})");
        service_->Admin("POST", "/admin/faults",
                        R"({"path":"/UploadFiles/demo.asp","mode":"status","status":500})");
    }
    // A call answered at the box, a second's talk, and the hang-up.
    void AnsweredCall(const std::string& number) {
        Ring(number);
        ASSERT_TRUE(Box({"offhook"}));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(Box({"onhook"}));
    }
    // An answered call whose call log the client tried to send.
    void AnsweredCallNotDelivered() {
        AnsweredCall("13800138000");
        ASSERT_TRUE(WaitFor([&] { return !service_->TargetsContaining("M=1002").empty(); },
                            std::chrono::seconds(30)))
            << Diagnostics();
    }
    void Screenshot(const std::string& name) {
        EXPECT_TRUE(DesktopSystem::Screenshot(name)) << "no screenshot " << name;
    }
};

}  // namespace e2e
