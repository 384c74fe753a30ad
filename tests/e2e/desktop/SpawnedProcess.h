// A program started in the background with its output going to a file, so a
// chatty child can never block on a full pipe.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

class SpawnedProcess {
  public:
    // env: variables set (or, with an empty value, removed) in the child.
    SpawnedProcess(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env, const std::string& outputFile);
    ~SpawnedProcess();  // SIGKILL if it still runs
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool Running();
    void Signal(int sig);
    // Waits for the end: exit status, 128 + signal, or -1 when still running after the limit.
    int Wait(std::chrono::milliseconds limit);
    std::string Output() const;

  private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string outputFile_;
};

// Runs a program to its end (at most `limit`) and returns its exit status and output.
struct ProgramResult {
    int status = -1;
    std::string output;
};
ProgramResult RunToEnd(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env,
                       std::chrono::milliseconds limit = std::chrono::seconds(20));

// Polls `done` every 50 ms until it holds or the limit passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace e2e
