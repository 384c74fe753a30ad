/*
 * Starts Xvfb with -displayfd, so the server picks a free display and writes its number to a pipe.
 * The constructor reads up to the first newline and keeps ":N". The destructor sends SIGTERM and
 * waits up to five seconds.
 */
#include "XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

namespace e2e {

XvfbDisplay::XvfbDisplay(const std::string& logFile, const std::string& screen, int screens) {
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        throw std::runtime_error("Xvfb is missing: install the Debian package xvfb");
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    // The child inherits the write end as descriptor 3 through its number in -displayfd.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1])};
    for (int i = 0; i < screens; ++i)
        argv.insert(argv.end(), {"-screen", std::to_string(i), screen});
    argv.insert(argv.end(), {"-nolisten", "tcp", "-noreset"});
    server_ = std::make_unique<SpawnedProcess>(argv, std::map<std::string, std::string>{}, logFile);
    // With the parent's copy closed, read sees end-of-file if Xvfb exits without writing, instead
    // of waiting for the timeout.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Each poll waits up to 10 seconds; "42\n" ends the loop and becomes ":42".
    while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start: " + server_->Output());
    name_ = ":" + number.substr(0, number.find('\n'));
}

XvfbDisplay::~XvfbDisplay() {
    server_->Signal(SIGTERM);
    server_->Wait(std::chrono::seconds(5));
}

}  // namespace e2e
