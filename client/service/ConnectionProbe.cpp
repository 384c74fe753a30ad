/*
 * Decides whether a web address is reachable by opening a plain TCP connection, without sending a
 * request. CanReachAddress splits the address into host and port, swaps in the proxy the
 * environment names for it, and resolves the result. It then tries each resolved address with a
 * non-blocking connect, sharing one deadline across all attempts.
 */
#include "client/service/ConnectionProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>

#include "client/core/SettingsTable.h"
#include "client/service/ProxyEnvironment.h"
#include "platform/Text.h"

namespace service {

using core::kDefaultProbeAddress;

namespace settings = core::settings;

std::string ConnectivityProbeAddress() {
    // A setting containing only whitespace counts as unset.
    const std::string address = platform::Trim(settings::kNetProbeUrl.Read());
    return address.empty() ? std::string(kDefaultProbeAddress) : address;
}

bool SplitProbeAddress(const std::string& address, std::string& host, int& port) {
    std::string rest = platform::Trim(address);
    // The port defaults to 80, or to 443 for an https scheme in any letter case. An explicit port
    // overrides either.
    port = 80;
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string::npos) {
        if (platform::AsciiLower(rest.substr(0, scheme)) == "https")
            port = 443;
        rest = rest.substr(scheme + 3);
    }
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = rest.rfind('@');
    if (at != std::string::npos)
        rest = rest.substr(at + 1);
    std::string portText;
    // Bracketed IPv6: "[::1]:8080" gives host "::1" and port 8080. Anything after ']' other than
    // ":port" fails.
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos)
            return false;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':')
                return false;
            portText = rest.substr(close + 2);
        }
    } else {
        const std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string::npos)
            portText = rest.substr(colon + 1);
    }
    if (!portText.empty()) {
        // Non-numeric text reads as -1 and fails the range check, as do 0 and values above 65535.
        // A trailing ':' with no digits keeps the default port.
        port = platform::StrToIntDef(portText, -1);
        if (port < 1 || port > 65535)
            return false;
    }
    return !host.empty();
}

namespace {

bool ConnectWithin(const addrinfo& ai, int timeoutMs) {
    const int fd =
        ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (fd < 0)
        return false;
    bool connected = false;
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) == 0) {
        connected = true;
    } else if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int rc;
        do {
            rc = ::poll(&p, 1, timeoutMs);
        } while (rc < 0 && errno == EINTR);
        if (rc == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            // A timeout (rc 0) leaves connected false. Becoming writable only means the attempt
            // ended, so SO_ERROR separates success from refusal.
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::close(fd);
    return connected;
}

}  // namespace

namespace {

// The proxy's host and port when the requests to the address would go through one.
bool UseProxyFor(const std::string& address, std::string& host, int& port) {
    const std::size_t schemeEnd = address.find("://");
    // The address's own scheme selects the proxy variable, with "http" when the address has none.
    // host is the one already split from the address, which the no_proxy check needs.
    const std::string scheme =
        schemeEnd == std::string::npos ? "http" : platform::Trim(address.substr(0, schemeEnd));
    const std::string proxy = ProxyFor(ReadProxyEnvironment(), scheme, host);
    // With no proxy, host and port stay as split from the address.
    if (proxy.empty())
        return true;
    const std::size_t proxySchemeEnd = proxy.find("://");
    const std::string authority =
        proxy.substr(proxySchemeEnd == std::string::npos ? 0 : proxySchemeEnd + 3);
    // Searches for ':' only after the last ']', so the colons inside a bracketed IPv6 proxy are
    // not taken for a port. When there is no ']', rfind returns npos and npos+1 wraps to 0, so the
    // whole text is searched.
    const bool hasPort = authority.find(':', authority.rfind(']') + 1) != std::string::npos;
    if (!SplitProbeAddress(proxy, host, port))
        return false;
    if (!hasPort)
        port = 1080;  // libcurl's default proxy port
    return true;
}

}  // namespace

bool CanReachAddress(const std::string& address, int timeoutMs) {
    std::string host;
    int port = 0;
    if (!SplitProbeAddress(address, host, port) || !UseProxyFor(address, host, port))
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // The port is passed as a decimal service string, such as "443".
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool reached = false;
    for (addrinfo* ai = list; ai && !reached; ai = ai->ai_next) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // Each attempt gets only the time left. Once the deadline has passed, the remaining
        // addresses are not tried.
        if (left <= 0)
            break;
        reached = ConnectWithin(*ai, static_cast<int>(left));
    }
    ::freeaddrinfo(list);
    return reached;
}

}  // namespace service
