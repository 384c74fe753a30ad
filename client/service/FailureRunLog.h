// The failure lines of a worker that retries: the first failure of a run of
// identical ones is logged as it is, the repeats as a count at most once per
// interval, and the end of the run (a success, or a different failure) once,
// with how long it lasted. An outage then costs a few lines an hour. Texts
// that differ only in their numbers ("timed out after 1000 ms" and "... 1001
// ms") count as identical.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace service {

class TFailureRunLog {
  public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(const std::string& text)>;

    // `error` takes the failure and count lines, `warn` the end of a run;
    // by default the worker log's error and warning levels.
    explicit TFailureRunLog(std::chrono::milliseconds summaryInterval = std::chrono::minutes(1),
                            Sink error = {}, Sink warn = {});

    void Failed(const std::string& text, Clock::time_point now);
    void Succeeded(Clock::time_point now);

    // Failures in the current run; 0 when none is going on.
    int RunLength() const { return total_; }

  private:
    void EndRun(Clock::time_point now);
    std::string RunTimes(Clock::time_point now) const;

    std::chrono::milliseconds interval_;
    Sink error_;
    Sink warn_;
    std::string text_;  // the run's first text
    std::string key_;   // its text with every number as "#"
    int total_ = 0;
    int unreported_ = 0;
    Clock::time_point started_{};
    Clock::time_point lastReport_{};
};

}  // namespace service
