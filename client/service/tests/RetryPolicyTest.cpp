// The upload workers' pause between attempts and their failure lines, with
// time given by the test.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/service/FailureRunLog.h"
#include "client/service/RetryBackoff.h"

using service::TFailureRunLog;
using service::TRetryBackoff;

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// With a first delay of 100 and a ceiling of 30000, each call doubles the last delay. 100·2^8
// gives 25600, and the next doubling, 51200, passes the ceiling, so it is clamped to 30000. Every
// later call stays at 30000.
TEST(RetryBackoffTest, DoublesFromTheFirstDelayUpToTheCeilingAndStartsOverAfterASuccess) {
    TRetryBackoff backoff(100, 30000);
    std::vector<int> delays;
    for (int i = 0; i < 12; ++i)
        delays.push_back(backoff.NextDelayMs());
    EXPECT_EQ(delays, (std::vector<int>{100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600, 30000,
                                        30000, 30000}));
    // After Reset the next call starts again from the first delay instead of continuing from the
    // ceiling.
    backoff.Reset();
    EXPECT_EQ(backoff.NextDelayMs(), 100);
    // A ceiling below the first delay, and a first delay of 0, stay sane.
    TRetryBackoff odd(0, 0);
    // With a first delay of 0 and a ceiling of 0, the first call and the doubled second one both
    // give 1 ms, so the delay never comes out as zero.
    EXPECT_EQ(odd.NextDelayMs(), 1);
    EXPECT_EQ(odd.NextDelayMs(), 1);
}

// The log's two callbacks turn its error lines into "E " and warning lines into "W " entries. at()
// gives times relative to t0, so the test sets the clock for each failure and never sleeps.
class FailureRunLogTest : public testing::Test {
  protected:
    TFailureRunLog::Clock::time_point at(int ms) const { return t0 + milliseconds(ms); }
    // Hands back the lines collected so far and empties the list, so each check sees only what was
    // logged since the last take().
    std::vector<std::string> take() { return std::exchange(lines, {}); }

    // Declared before log, so this vector already exists when the callbacks captured in log's
    // initialiser push into it.
    std::vector<std::string> lines;
    TFailureRunLog::Clock::time_point t0 = TFailureRunLog::Clock::now();
    // The 60-second span sets how often a continuing run writes its count line, as the traces in
    // the tests below show.
    TFailureRunLog log{seconds(60), [this](const std::string& t) { lines.push_back("E " + t); },
                       [this](const std::string& t) { lines.push_back("W " + t); }};
};

// Failures at 0, 30, …, 3600 s make 121 calls. The first is logged as it is. After that, one count
// line comes each 60 s, each covering the 2 failures since the last line. That gives 1 + 60 = 61
// lines. At 60 s the line shows 3 in all (0, 30 and 60 s); at 3600 s it shows 121.
TEST_F(FailureRunLogTest, AnHourOfIdenticalFailuresIsAFewLines) {
    // Every 30 s for an hour, as the workers' ceiling gives.
    for (int ms = 0; ms <= 3600 * 1000; ms += 30000)
        log.Failed("上传话单POST失败 <500>", at(ms));
    const std::vector<std::string> outage = take();
    ASSERT_EQ(outage.size(), 61u);
    EXPECT_EQ(outage[0], "E 上传话单POST失败 <500>");
    EXPECT_EQ(outage[1], "E 仍然失败,又 2 次 (共 3 次,持续 60 秒): 上传话单POST失败 <500>");
    EXPECT_EQ(outage[60], "E 仍然失败,又 2 次 (共 121 次,持续 3600 秒): 上传话单POST失败 <500>");
    EXPECT_EQ(log.RunLength(), 121);
    // The success 5 s after the last failure ends the run with one warning line. Its duration,
    // 3605 s, runs from the first failure to the success.
    log.Succeeded(at(3600 * 1000 + 5000));
    EXPECT_EQ(take(), (std::vector<std::string>{
                          "W 失败已结束 (共 121 次,持续 3605 秒): 上传话单POST失败 <500>"}));
    EXPECT_EQ(log.RunLength(), 0);
    // With no run open, a success writes nothing.
    log.Succeeded(at(3700 * 1000));
    EXPECT_TRUE(take().empty()) << "a success without failures logs nothing";
}

// The first three texts differ only in their digits, so they form one run that keeps the first
// wording. "timed out after ms" has lost its number, so it counts as a different text. It ends
// that run with 3 failures; 0.3 s shows as 0 seconds. It then starts a new run.
TEST_F(FailureRunLogTest, TextsThatDifferOnlyInTheirNumbersAreOneRun) {
    log.Failed("timed out after 1000 ms", at(0));
    log.Failed("timed out after 1001 ms", at(100));
    log.Failed("timed out after 999 ms", at(200));
    log.Failed("timed out after ms", at(300));
    EXPECT_EQ(take(), (std::vector<std::string>{
                          "E timed out after 1000 ms",
                          "W 失败已结束 (共 3 次,持续 0 秒): timed out after 1000 ms",
                          "E timed out after ms",
                      }));
}

// B starts at 0.2 s, and its failure at 61 s falls 60.8 s later, giving a count line with "又 1 次"
// and 60 seconds. The A at 62 s ends B's run at 61.8 s, shown as 61 seconds, and opens a new run
// for A.
TEST_F(FailureRunLogTest, ADifferentFailureEndsTheRunAndStartsAnother) {
    log.Failed("A", at(0));
    log.Failed("A", at(100));
    log.Failed("B", at(200));
    log.Failed("B", at(61000));
    log.Failed("A", at(62000));
    EXPECT_EQ(take(), (std::vector<std::string>{
                          "E A",
                          "W 失败已结束 (共 2 次,持续 0 秒): A",
                          "E B",
                          "E 仍然失败,又 1 次 (共 2 次,持续 60 秒): B",
                          "W 失败已结束 (共 2 次,持续 61 秒): B",
                          "E A",
                      }));
}

}  // namespace
