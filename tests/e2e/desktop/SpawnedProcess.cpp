/*
 * Starts programs with fork and execv, sending their stdout and stderr into a file, and tracks
 * each one by its pid. Running reaps the child without blocking and stores its exit code in
 * status_; Wait, Signal and the destructor all go through it. RunToEnd wraps one SpawnedProcess
 * around a temporary file, waits for the child, reads its output and deletes the file.
 */
#include "SpawnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/TempDir.h"

namespace e2e {

SpawnedProcess::SpawnedProcess(const std::vector<std::string>& argv,
                               const std::map<std::string, std::string>& env,
                               const std::string& outputFile)
    : outputFile_(outputFile) {
    // O_CLOEXEC closes this descriptor at exec, while the dup2 copies made for stdout and stderr
    // stay open.
    const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0)
        throw std::runtime_error("cannot open " + outputFile);
    // The c_str pointers stay valid while argv lives, which covers the exec in the child.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);  // its own group: a stop reaches its helpers too
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        for (const auto& [name, value] : env) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        // execv does not search PATH, so argv[0] must be a full path; if the exec fails, the child
        // exits with 127, which Wait reports.
        execv(args[0], args.data());
        _exit(127);
    }
    close(out);
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
}

SpawnedProcess::~SpawnedProcess() {
    if (Running()) {
        // The pid is also signalled directly, which covers a child that has not yet moved into its
        // own group.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        Wait(std::chrono::seconds(5));
    }
}

bool SpawnedProcess::Running() {
    // A non-negative status_ means the child was already reaped, so waitpid is not called again.
    if (pid_ <= 0 || status_ >= 0)
        return false;
    int st = 0;
    const pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == 0)
        return true;
    // Example: a child killed by SIGTERM (15) gives 143; a waitpid error gives 255.
    status_ = r == pid_ ? (WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st)) : 255;
    return false;
}

void SpawnedProcess::Signal(int sig) {
    if (Running())
        kill(pid_, sig);
}

int SpawnedProcess::Wait(std::chrono::milliseconds limit) {
    WaitFor([this] { return !Running(); }, limit);
    return status_ >= 0 ? status_ : -1;
}

std::string SpawnedProcess::Output() const {
    return testsupport::ReadFile(outputFile_);
}

ProgramResult RunToEnd(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env,
                       std::chrono::milliseconds limit) {
    char name[] = "/tmp/quorvel-e2e-run-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0)
        close(fd);
    ProgramResult result;
    {
        SpawnedProcess p(argv, env, name);
        result.status = p.Wait(limit);
        result.output = p.Output();
    }
    unlink(name);
    return result;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // done is checked before the deadline, so it runs at least once even with a zero limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace e2e
