// The end-to-end tests' fixture: one whole system per test, screenshots in the
// test's own folder.
#pragma once

#include <gtest/gtest.h>

#include "DesktopSystem.h"

namespace e2e {

class DesktopClientTest : public ::testing::Test, public DesktopSystem {
  protected:
    DesktopClientTest()
        : DesktopSystem(std::string(E2E_SCREENSHOTS) + "/" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void StartClient() {
        const std::string error = DesktopSystem::StartClient();
        ASSERT_TRUE(error.empty()) << error;
    }
    void Ring(const std::string& number) { ASSERT_TRUE(DesktopSystem::Ring(number)); }
    void Screenshot(const std::string& name) {
        EXPECT_TRUE(DesktopSystem::Screenshot(name)) << "no screenshot " << name;
    }
};

}  // namespace e2e
