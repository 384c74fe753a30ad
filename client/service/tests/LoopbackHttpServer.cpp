#include "client/service/tests/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "client/service/ApiSignature.h"

using service::PercentDecode;

namespace servicetest {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// send may write only part of the data, so it is called again for the rest. MSG_NOSIGNAL makes a
// write to a closed peer return an error instead of raising SIGPIPE, and false is returned.
bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The reason phrase for the status line; any code not listed gets the generic text "Status".
const char* ReasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

TLoopbackHttpServer::TLoopbackHttpServer(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0) {
        ::close(listenFd_);
        // The socket is closed before throwing, because the destructor never runs for a
        // constructor that throws.
        throw std::runtime_error("loopback server: cannot listen");
    }
    socklen_t length = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length);
    // With port 0 the system chose the port; getsockname reads it back for port().
    port_ = ntohs(addr.sin_port);
    // The accept thread starts last, after listenFd_ and port_ are set.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

TLoopbackHttpServer::~TLoopbackHttpServer() {
    stop();
}

void TLoopbackHttpServer::stop() {
    // exchange makes stop run only once, whether from a test or from the destructor.
    if (stopping_.exchange(true))
        return;
    ::shutdown(listenFd_, SHUT_RDWR);
    if (acceptThread_.joinable())
        acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Shutting down each open connection ends its blocked recv, so its thread reaches finish.
        for (int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);
        // The threads are taken out under the lock but joined outside it. Each thread's finish
        // takes mutex_, so joining while holding it would deadlock.
        connections.swap(connections_);
    }
    changed_.notify_all();
    for (auto& t : connections)
        t.join();
}

void TLoopbackHttpServer::setResponder(std::function<TReply(const TReceivedRequest&)> responder) {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(responder);
}

void TLoopbackHttpServer::setReply(TReply reply) {
    // The reply is copied into the lambda, so every later request gets the same answer until the
    // responder is replaced.
    setResponder([reply](const TReceivedRequest&) { return reply; });
}

void TLoopbackHttpServer::setKeepBodies(bool keep) {
    std::lock_guard<std::mutex> lock(mutex_);
    keepBodies_ = keep;
}

void TLoopbackHttpServer::setReadThrottle(std::size_t bytesPer10ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    throttle_ = bytesPer10ms;
}

std::vector<TReceivedRequest> TLoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t TLoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

// Returns true once at least n requests are recorded, or false if the time runs out first.
bool TLoopbackHttpServer::waitForRequests(std::size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return requests_.size() >= n; });
}

void TLoopbackHttpServer::acceptLoop() {
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a connection aborted before accept is retried. Any other
            // error, including the one caused by stop's shutdown, ends the loop.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // stopping_ is checked again under the lock. Without this, a thread added after stop
        // swapped connections_ out would never be joined.
        if (stopping_) {
            ::close(fd);
            return;
        }
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void TLoopbackHttpServer::serve(int fd) {
    // The descriptor is removed from openFds_ under the lock before it is closed. Otherwise stop
    // could shut down a newer connection that reused the same descriptor number.
    auto finish = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
        ::close(fd);
    };
    std::string data;
    char buffer[65536];
    std::size_t headEnd = std::string::npos;
    // Reads until the blank line that ends the head. The data may already include the first body
    // bytes, which are kept below.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return finish();
        data.append(buffer, static_cast<std::size_t>(n));
    }
    TReceivedRequest request;
    const std::string head = data.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // The method runs up to the first space and the target lies between the first and the last
    // space. For example, "GET /a?b=1 HTTP/1.1" gives "GET" and "/a?b=1".
    const std::size_t sp1 = requestLine.find(' ');
    const std::size_t sp2 = requestLine.rfind(' ');
    request.method = requestLine.substr(0, sp1);
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    // Parses each header line after the request line. Names are lower-cased and leading spaces are
    // stripped from values. A repeated header keeps its last value.
    while (lineEnd != std::string::npos) {
        const std::size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line = head.substr(lineEnd + 2, next - lineEnd - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers[Lower(line.substr(0, colon))] = value;
        }
        lineEnd = next;
    }
    bool keep = true;
    std::size_t throttle = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keep = keepBodies_;
        throttle = throttle_;
    }
    // Without Content-Length the expected length is 0, so the body is only the bytes that arrived
    // with the head.
    const auto length = request.headers.count("content-length")
                            ? std::stoull(request.headers["content-length"])
                            : 0ull;
    // bodySize counts every body byte even when keepBodies_ is off, so large uploads can be
    // measured without being stored.
    std::string body = data.substr(headEnd + 4);
    request.bodySize = body.size();
    if (keep)
        request.body = body;
    while (request.bodySize < length) {
        // With throttling each recv takes at most the set number of bytes and then sleeps 10 ms.
        // For example, 1000 bytes per step limits reading to about 100 KB per second.
        const std::size_t want = throttle ? std::min(throttle, sizeof buffer) : sizeof buffer;
        const ssize_t n = ::recv(fd, buffer, want, 0);
        if (n <= 0)
            break;
        request.bodySize += static_cast<std::uint64_t>(n);
        if (keep)
            request.body.append(buffer, static_cast<std::size_t>(n));
        if (throttle)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // complete is false when the client closed before sending Content-Length bytes.
    request.complete = request.bodySize >= length;
    std::function<TReply(const TReceivedRequest&)> responder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The responder is copied under the lock and called outside it, so a slow responder does
        // not block other connections.
        responder = responder_;
    }
    TReply reply = responder ? responder(request) : TReply{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The request is recorded only after the responder has chosen the reply. waitForRequests
        // therefore returns after that choice is made.
        requests_.push_back(std::move(request));
    }
    changed_.notify_all();
    // A hanging reply never answers. It polls every 50 ms so stop is noticed, discards anything
    // the client sends, and ends when the client closes.
    if (reply.hang) {
        pollfd p{fd, POLLIN, 0};
        while (!stopping_) {
            if (::poll(&p, 1, 50) > 0) {
                if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
                    break;  // the client gave up
            }
        }
        return finish();
    }
    // The delay applies before a drop, a raw reply or a formatted reply alike.
    if (reply.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    // Dropping closes the connection without sending any byte of a response.
    if (reply.drop)
        return finish();
    if (!reply.raw.empty()) {
        SendAll(fd, reply.raw);
        return finish();
    }
    SendAll(fd, "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonOf(reply.status) +
                    "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                    std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                    reply.body);
    ::shutdown(fd, SHUT_WR);
    finish();
}

// Splits the part after '?' at each '&' and keeps the text before '='. "/p?a=1&b" gives {"a","b"}.
// Because the loop also runs when at equals the size, "/p?" gives {""}, and a trailing '&' adds an
// empty key.
std::vector<std::string> QueryKeys(const std::string& target) {
    std::vector<std::string> keys;
    const std::size_t q = target.find('?');
    if (q == std::string::npos)
        return keys;
    std::size_t at = q + 1;
    while (at <= target.size()) {
        std::size_t amp = target.find('&', at);
        if (amp == std::string::npos)
            amp = target.size();
        const std::string pair = target.substr(at, amp - at);
        keys.push_back(pair.substr(0, pair.find('=')));
        at = amp + 1;
    }
    return keys;
}

// Returns the percent-decoded value of the first pair whose key matches. A key without '=' and a
// missing key both give an empty string.
std::string QueryValue(const std::string& target, const std::string& key) {
    const std::size_t q = target.find('?');
    if (q == std::string::npos)
        return std::string();
    std::size_t at = q + 1;
    while (at <= target.size()) {
        std::size_t amp = target.find('&', at);
        if (amp == std::string::npos)
            amp = target.size();
        const std::string pair = target.substr(at, amp - at);
        const std::size_t eq = pair.find('=');
        if (pair.substr(0, eq) == key) {
            std::string decoded;
            PercentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1), decoded);
            return decoded;
        }
        at = amp + 1;
    }
    return std::string();
}

}  // namespace servicetest
