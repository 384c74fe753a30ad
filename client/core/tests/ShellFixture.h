// A data folder of its own for each test, with the process log installed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "platform/MessageBox.h"
#include "tests/support/TempDir.h"

class ShellFixture : public testing::Test {
  protected:
    // Points the process data folder at this test's temporary folder and installs the recording
    // message box, keeping the previous port so TearDown can put it back.
    void SetUp() override {
        core::SetDataFolder(dir.folder());
        previousBox = platform::SetMessageBoxPort(box);
    }
    void TearDown() override {
        // Log objects are locals of each test body and are already destroyed by now, so the
        // process log pointer is cleared before any later code could reach it.
        core::SetProcessLog(nullptr);
        core::SetDataFolder("");
        platform::SetMessageBoxPort(previousBox);
    }

    // The log files in the log folder, sorted by name.
    std::vector<std::string> logFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error_code form, a missing Log folder gives an empty list instead of throwing.
        for (auto& e : std::filesystem::directory_iterator(dir.file("Log"), ec)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<core::TTxtLog> makeLog(const platform::Clock& clock) {
        // The log keeps the clock's address, so the clock must outlive the returned log.
        auto log = std::make_unique<core::TTxtLog>(&clock);
        log->LogDir = "Log";
        log->LogName = "RodiZerad";
        return log;
    }

    testsupport::TempDir dir;
    std::shared_ptr<platform::RecordingMessageBox> box =
        std::make_shared<platform::RecordingMessageBox>();
    std::shared_ptr<platform::MessageBoxPort> previousBox;
};
