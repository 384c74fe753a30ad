/*
 * Starts a program through posix_spawn after checking that it is an executable regular file. It
 * then reaps the child from a detached thread so no zombie remains.
 */
#include "platform/ProcessLaunch.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string& error) {
    struct stat st {};
    if (stat(program.c_str(), &st) != 0) {
        error = program + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode) || access(program.c_str(), X_OK) != 0) {
        error = program + ": not an executable file";
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc); the child
    // inherits this environment, and argv[0] is the path.
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = program + ": " + std::strerror(rc);
        return false;
    }
    std::thread([pid] {
        int status = 0;
        // waitpid is retried when a signal interrupts it; the exit status is discarded.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace platform
