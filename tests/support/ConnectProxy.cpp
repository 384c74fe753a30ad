#include "tests/support/ConnectProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

// Loops because send may write only part of the buffer. MSG_NOSIGNAL turns a write to a closed
// peer into an error return instead of SIGPIPE. False means an error or a zero-byte send.
bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The local port of a connection to 127.0.0.1:port; -1 when none could be made.
int ConnectLoopback(const std::string& host, int port, int& localPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Only loopback targets: the tests never reach out.
    if (host != "127.0.0.1" && host != "localhost") {
        ::close(fd);
        return -1;
    }
    // The host text is not parsed further: both accepted names connect to INADDR_LOOPBACK.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // getsockname overwrites address with the local end of the connection, so sin_port now holds
    // the ephemeral port the kernel picked for it.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    localPort = ntohs(address.sin_port);
    return fd;
}

// Matches "\r\n<name>:" in a lowercased copy, so name must be passed in lower case, and the
// request line itself never matches. Offsets from the copy index the original because lowercasing
// keeps the length. The value starts after 2 + name.size() + 1 characters, with leading spaces
// skipped: "\r\nUser-Agent: x/1\r\n" gives "x/1".
std::string HeaderValue(const std::string& head, const std::string& name) {
    std::string lower = head;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos)
        return {};
    const std::size_t start = head.find_first_not_of(' ', at + name.size() + 3);
    return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace

ConnectProxy::ConnectProxy() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads back
    // for port_.
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the proxy cannot listen");
    port_ = ntohs(address.sin_port);
    // Started last, once listener_ and port_ are set, because AcceptLoop uses the listener at
    // once.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

ConnectProxy::~ConnectProxy() {
    // Set before the shutdowns so AcceptLoop and the relay loops see it when they wake.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    // Shutting down the listener makes the blocked accept4 fail, so AcceptLoop returns and this
    // join ends.
    acceptor_.join();
    {
        // Shutting down every client and upstream socket wakes serving threads blocked in recv or
        // poll. After the acceptor join no thread is added, so threads_ is then walked without the
        // lock.
        std::lock_guard lock(mutex_);
        for (int fd : sockets_)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : threads_)
        t.join();
    // Descriptors are closed only after every thread has been joined, so no thread can still use a
    // number the kernel hands out again.
    for (int fd : sockets_)
        ::close(fd);
    ::close(listener_);
}

std::vector<ProxiedRequest> ConnectProxy::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ConnectProxy::AcceptLoop() {
    while (!stopping_) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        std::lock_guard lock(mutex_);
        sockets_.push_back(client);
        threads_.emplace_back([this, client] { Serve(client); });
    }
}

void ConnectProxy::Serve(int client) {
    std::string head;
    char buffer[16384];
    // Reads until the blank line that ends the head, or until at least 65536 bytes have arrived. A
    // client that closes before that is never recorded.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    ProxiedRequest request;
    request.requestLine = head.substr(0, head.find("\r\n"));
    request.userAgent = HeaderValue(head, "user-agent");
    int upstream = -1;
    if (request.requestLine.rfind("CONNECT ", 0) == 0) {
        const std::string target =
            request.requestLine.substr(8, request.requestLine.find(' ', 8) - 8);
        const std::size_t colon = target.rfind(':');
        upstream = ConnectLoopback(target.substr(0, colon), std::atoi(target.c_str() + colon + 1),
                                   request.upstreamPort);
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // The upstream socket joins sockets_ so the destructor shuts it down and closes it along
        // with the client.
        if (upstream >= 0)
            sockets_.push_back(upstream);
    }
    if (upstream < 0) {
        const char* refusal = request.requestLine.rfind("CONNECT ", 0) == 0
                                  ? "HTTP/1.1 502 Bad Gateway\r\nConnection: close\r\n\r\n"
                                  : "HTTP/1.1 501 Not Implemented\r\nConnection: close\r\n\r\n";
        SendAll(client, refusal, std::strlen(refusal));
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    const char* established = "HTTP/1.1 200 Connection established\r\n\r\n";
    SendAll(client, established, std::strlen(established));
    // Bytes after the head belong to the tunnel.
    const std::size_t bodyStart = head.find("\r\n\r\n") + 4;
    if (bodyStart < head.size())
        SendAll(upstream, head.data() + bodyStart, head.size() - bodyStart);
    // The one-second poll timeout lets the loop notice stopping_. A zero or failed read on either
    // side, or a failed forward, ends the tunnel in both directions.
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    while (!stopping_ && ::poll(fds, 2, 1000) >= 0) {
        bool open = true;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            open = n > 0 && SendAll(fds[1 - i].fd, buffer, static_cast<std::size_t>(n));
        }
        if (!open)
            break;
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(upstream, SHUT_RDWR);
}

}  // namespace testsupport
