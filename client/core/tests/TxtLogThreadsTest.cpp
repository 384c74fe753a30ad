/*
 * Four threads each write 500 lines into one log, alternating direct WriteLog calls with LogRun,
 * while a fixed fake clock stamps every line alike. The file is then read back one line at a time.
 * Every line must end in CR and start with the full time prefix, and there must be exactly 2000
 * lines, which would fail if any two writes interleaved.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "ShellFixture.h"

using core::LogRun;
using core::SetProcessLog;

namespace {

class TxtLogThreads : public ShellFixture {};

// Workers write directly while the client closes; lines never interleave.
TEST_F(TxtLogThreads, ConcurrentWritesKeepWholeLines) {
    platform::FakeClock clock;
    auto log = makeLog(clock);
    SetProcessLog(log.get());
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                if (i % 2) {
                    // The direct lines carry their own "<MSG> " text, so both kinds of line begin
                    // with "<" after the time.
                    log->WriteLog("<MSG> worker " + std::to_string(t) + " line " +
                                  std::to_string(i));
                } else {
                    LogRun("worker " + std::to_string(t) + " line " + std::to_string(i));
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    std::istringstream in(testsupport::ReadFile(log->currentFileName()));
    std::string line;
    int count = 0;
    // getline splits at '\n', which leaves the '\r' of each CRLF at the end of the line.
    while (std::getline(in, line)) {
        ASSERT_EQ(line.back(), '\r');
        ASSERT_EQ(line.rfind("[03-15 09:30:12:047] <", 0), 0u) << line;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
