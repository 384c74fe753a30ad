/*
 * Claim takes an exclusive flock on a lock file beside the socket path. The holder binds and
 * listens on the Unix socket, while a later start sends it one request line and waits for "OK".
 * Listen starts a thread running Serve, which accepts connections, reads one line from each and
 * posts a message to the stored target, answering only when the post succeeds. The destructor
 * wakes that thread through a pipe, joins it, then closes the socket, removes its file and drops
 * the lock.
 */
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// The requests of a later start, one line each, and the first one's answer. A
// client that knows only the first request leaves the second unanswered.
constexpr char kRequestShowMain[] = "RESTORE SHOW_MAIN";
// sizeof counts the terminating zero, so the prefix text is sizeof minus one, 5 bytes.
constexpr char kRequestDial[] = "DIAL ";
constexpr char kAnswer[] = "OK\n";

// Fails when the path and its terminating zero do not fit in sun_path, rather than truncating the
// path.
bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects, sends the request line and waits for the answer until the deadline.
bool AskRunningClient(const std::string& path, const std::string& request,
                      std::chrono::steady_clock::time_point deadline) {
    sockaddr_un addr;
    if (!FillAddress(path, addr))
        return false;
    // Non-blocking: a full backlog answers EAGAIN instead of holding the start.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buf[8];
        std::size_t got = 0;
        // Reads until the three answer bytes have arrived, the peer closes or the deadline passes;
        // each poll waits only the time that is left.
        while (got < sizeof kAnswer - 1) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            const ssize_t n = recv(fd, buf + got, sizeof buf - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        // Only "OK\n" at the start counts; silence or any other reply means not answered.
        answered = got >= sizeof kAnswer - 1 && std::memcmp(buf, kAnswer, sizeof kAnswer - 1) == 0;
    }
    close(fd);
    return answered;
}

}  // namespace

std::string SingleInstanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is set, non-empty and an existing directory; otherwise
    // a per-uid folder under the temp path is used.
    if (runtime && *runtime && std::filesystem::is_directory(runtime))
        return runtime;
    std::error_code ec;
    std::string tmp = std::filesystem::temp_directory_path(ec).string();
    if (ec || tmp.empty())
        tmp = "/tmp";
    const std::string own = tmp + "/quorvel-" + std::to_string(getuid());
    mkdir(own.c_str(), 0700);
    // lstat does not follow a symbolic link, so a link in place of the folder fails the S_ISDIR
    // test; an empty result makes Claim return Unguarded.
    struct stat st {};
    // A folder of the same name that another user made is not ours to use.
    if (lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return std::string();
    return own;
}

TSingleInstance::TSingleInstance(std::string folder) : folder_(std::move(folder)) {}

TSingleInstance::~TSingleInstance() {
    // Wakes Serve through the pipe and joins it before any descriptor is closed, so the thread
    // never polls a closed one.
    if (listener_.joinable()) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = write(wakePipe_[1], &c, 1);
        listener_.join();
    }
    for (int fd : wakePipe_) {
        if (fd >= 0)
            close(fd);
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
        unlink(socketPath().c_str());
    }
    if (lockFd_ >= 0)
        close(lockFd_);  // releases the lock
}

std::string TSingleInstance::socketPath() const {
    return folder_ + "/" + kSingleInstanceMarker;
}

TSingleInstance::Outcome TSingleInstance::Claim(int waitMs, const std::string& dialNumber) {
    if (folder_.empty()) {
        problem_ = "no private runtime folder";
        return Outcome::Unguarded;
    }
    const std::string lockPath = socketPath() + ".lock";
    lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        problem_ = "cannot open " + lockPath + ": " + std::strerror(errno);
        return Outcome::Unguarded;
    }
    // Non-blocking exclusive lock: EWOULDBLOCK means another process holds it, and any other error
    // turns the guard off.
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd_);
        lockFd_ = -1;
        if (errno != EWOULDBLOCK) {
            problem_ = "cannot lock " + lockPath + ": " + std::strerror(errno);
            return Outcome::Unguarded;
        }
        // The holder may still be binding its socket: ask until the time is up.
        const std::string request =
            (dialNumber.empty() ? std::string(kRequestShowMain) : kRequestDial + dialNumber) + "\n";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        // Retries every 20 ms until an answer arrives or the deadline passes; the result is
        // OtherRunning either way, and answered_ records which of the two happened.
        while (!(answered_ = AskRunningClient(socketPath(), request, deadline)) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Outcome::OtherRunning;
    }
    // We hold the lock: any socket file is left from a process that died.
    const std::string path = socketPath();
    unlink(path.c_str());
    sockaddr_un addr;
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The 0077 mask makes the socket file owner-only while bind creates it; the old mask is
    // restored straight after.
    const mode_t oldMask = umask(0077);
    const bool bound = listenFd_ >= 0 && FillAddress(path, addr) &&
                       bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       listen(listenFd_, 16) == 0;
    umask(oldMask);
    if (!bound) {
        problem_ = "cannot listen on " + path + ": " + std::strerror(errno);
        if (listenFd_ >= 0)
            close(listenFd_);
        listenFd_ = -1;
        // The lock stays held: a later start still finds this client running.
    }
    return Outcome::First;
}

void TSingleInstance::Listen(TargetHandle target, unsigned showMain, unsigned dial) {
    target_ = target;
    showMain_ = showMain;
    dial_ = dial;
    // Stores the target and message numbers even when no listener starts, that is, when there is
    // no socket, a listener already runs or the wake pipe cannot be made.
    if (listenFd_ < 0 || listener_.joinable() || pipe2(wakePipe_, O_CLOEXEC) != 0)
        return;
    listener_ = std::thread([this] { Serve(); });
}

void TSingleInstance::Serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any activity on the wake pipe ends the loop; the destructor writes one byte there.
        if (fds[1].revents)
            return;
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // One line, read within a second; a longer one is no request.
        std::string line;
        char buf[128];
        pollfd p{client, POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // Reading stops at a newline, after one second, or once more than 262 bytes are held
        // (sizeof the prefix, 6, plus 256).
        while (line.find('\n') == std::string::npos &&
               line.size() <= sizeof kRequestDial + kMaxDialNumber) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            const ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        const std::size_t end = line.find('\n');
        bool taken = false;
        if (end != std::string::npos) {
            line.resize(end);
            if (line == kRequestShowMain) {
                taken = PostMessageTo(target_.load(), showMain_, 0);
            } else if (dial_ != 0 && line.starts_with(kRequestDial) &&
                       line.size() - (sizeof kRequestDial - 1) <= kMaxDialNumber) {
                taken =
                    PostTextMessage(target_.load(), dial_, 0, line.substr(sizeof kRequestDial - 1));
            }
        }
        // "OK" is sent only when the post succeeded, so a start whose request was not delivered
        // sees answered() false.
        if (taken) {
            [[maybe_unused]] const ssize_t n =
                send(client, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
        }
        close(client);
    }
}

}  // namespace platform
