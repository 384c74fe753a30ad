// A text log in a temporary data folder, installed as the process log.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "tests/support/TempDir.h"

class TestLog {
  public:
    // The data folder is pointed at the temporary folder before the log is installed, so the log's
    // "Log" directory lands inside it; the clock, when one is given, goes to the log.
    explicit TestLog(const platform::Clock* clock = nullptr) : log_(clock) {
        core::SetDataFolder(data_.folder());
        log_.LogDir = "Log";
        log_.LogName = "RodiZerad";
        core::SetProcessLog(&log_);
    }
    // Clears the process log so it no longer points at this object once the object is gone.
    ~TestLog() { core::SetProcessLog(nullptr); }
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;

    std::string Text() const {
        std::string all;
        std::error_code ec;
        // Reads every file in the log folder, one after another, in directory order. A missing
        // folder only sets ec and yields an empty string, with no exception.
        for (const auto& entry : std::filesystem::directory_iterator(data_.file("Log"), ec)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            all += ss.str();
        }
        return all;
    }
    bool Has(const std::string& text) const { return Text().find(text) != std::string::npos; }
    const testsupport::TempDir& data() const { return data_; }

  private:
    testsupport::TempDir data_;
    core::TTxtLog log_;
};
