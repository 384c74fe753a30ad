/*
 * Condenses a retrying worker's failures into runs. Failed compares a text's number-free key with
 * the current run's key. A new or different key ends any old run and logs the text at once, while
 * a matching key is only counted and summarised once the interval since the last report has
 * passed. Succeeded or a different failure closes the run with one warning giving its count and
 * duration.
 */
#include "client/service/FailureRunLog.h"

#include "client/service/WorkerLog.h"

namespace service {

namespace {

std::string WithoutNumbers(const std::string& text) {
    std::string key;
    key.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each run of ASCII digits becomes a single '#'. For example, "timed out after 1000 ms"
        // gives "timed out after # ms".
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (!digit)
            key += text[i];
        else if (i == 0 || !(text[i - 1] >= '0' && text[i - 1] <= '9'))
            key += '#';
    }
    return key;
}

}  // namespace

TFailureRunLog::TFailureRunLog(std::chrono::milliseconds summaryInterval, Sink error, Sink warn)
    : interval_(summaryInterval),
      error_(error ? std::move(error) : Sink(LogWorkerError)),
      warn_(warn ? std::move(warn) : Sink(LogWorkerWarn)) {}

std::string TFailureRunLog::RunTimes(Clock::time_point now) const {
    // Whole seconds since the run's first failure, truncated.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - started_).count();
    return "共 " + std::to_string(total_) + " 次,持续 " + std::to_string(seconds) + " 秒";
}

void TFailureRunLog::Failed(const std::string& text, Clock::time_point now) {
    std::string key = WithoutNumbers(text);
    // A different failure first closes the current run with its warning, then starts a run of its
    // own below.
    if (total_ > 0 && key != key_)
        EndRun(now);
    if (total_ == 0) {
        text_ = text;
        key_ = std::move(key);
        total_ = 1;
        unreported_ = 0;
        started_ = lastReport_ = now;
        error_(text);
        return;
    }
    ++total_;
    ++unreported_;
    // With a one-minute interval and a failure every 10 s after the first, the summary comes on
    // the sixth repeat at 60 s and reports 6.
    if (now - lastReport_ >= interval_) {
        error_("仍然失败,又 " + std::to_string(unreported_) + " 次 (" + RunTimes(now) +
               "): " + text_);
        unreported_ = 0;
        lastReport_ = now;
    }
}

void TFailureRunLog::Succeeded(Clock::time_point now) {
    if (total_ > 0)
        EndRun(now);
}

void TFailureRunLog::EndRun(Clock::time_point now) {
    warn_("失败已结束 (" + RunTimes(now) + "): " + text_);
    // started_ and lastReport_ are left as they are; Failed sets both again when the next run
    // starts.
    total_ = 0;
    unreported_ = 0;
    text_.clear();
    key_.clear();
}

}  // namespace service
