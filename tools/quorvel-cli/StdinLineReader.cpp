/*
 * Reads an fd on its own thread. The pipe is created before the thread starts, so Run always has
 * it. Run polls the input and the read end of the pipe, splits bytes into lines and posts each
 * one, then posts end of input. The destructor writes one byte to the pipe to wake the poll, then
 * joins the thread before closing both ends.
 */
#include "StdinLineReader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace cli {

StdinLineReader::StdinLineReader(int fd, platform::TargetHandle target) : fd_(fd), target_(target) {
    if (pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    thread_ = std::thread([this] { Run(); });
}

StdinLineReader::~StdinLineReader() {
    const char stop = 1;
    // Retried on EINTR. Without this byte, a thread blocked in poll would never return and join
    // would hang.
    while (write(stopPipe_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

void StdinLineReader::Run() {
    std::string line;
    bool cut = false;
    char buf[4096];
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // A poll error other than EINTR is reported as end of input with wParam 1.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            platform::PostMessageTo(target_, kMsgEndOfInput, 1);
            return;
        }
        // Checked before the input, so a stop wins even when input is ready, and nothing more is
        // posted.
        if (fds[1].revents)
            return;
        if (!fds[0].revents)
            continue;
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // At end of file (n == 0) an unfinished last line is still posted before the end. Any
        // other read error ends with wParam 1.
        if (n <= 0) {
            if (!line.empty() || cut)
                platform::PostTextMessage(target_, kMsgLine, cut ? 1 : 0, line);
            platform::PostMessageTo(target_, kMsgEndOfInput, n < 0 ? 1 : 0);
            return;
        }
        // Past kMaxLineLength the bytes are dropped and `cut` stays set until the next '\n'. A
        // line of 65537 bytes is posted with its first 65536 and wParam 1. A '\r' stays in the
        // line.
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                platform::PostTextMessage(target_, kMsgLine, cut ? 1 : 0, line);
                line.clear();
                cut = false;
            } else if (line.size() < kMaxLineLength) {
                line += buf[i];
            } else {
                cut = true;
            }
        }
    }
}

}  // namespace cli
