/*
 * Parses the service host value into scheme, host and port, and renders it back as host-port text
 * and as a base address.
 */
#include "client/service/ServiceAddress.h"

#include <algorithm>

#include "platform/Text.h"

namespace service {

namespace {

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Allowing at most five digits keeps std::stoi in range before the 65535 check. Empty or non-digit
// text gives 0, meaning the value has no port of its own.
int PortOrZero(const std::string& text) {
    if (!AllDigits(text) || text.size() > 5)
        return 0;
    const int port = std::stoi(text);
    return port <= 65535 ? port : 0;
}

}  // namespace

TServiceEndpoint ParseServiceHost(const std::string& hostValue, int port) {
    TServiceEndpoint e;
    e.scheme = "http";
    e.port = port > 0 && port <= 65535 ? port : 0;
    std::string rest = platform::Trim(hostValue);
    const std::size_t schemeEnd = rest.find("://");
    if (schemeEnd != std::string::npos) {
        e.scheme = platform::AsciiLower(rest.substr(0, schemeEnd));
        rest = rest.substr(schemeEnd + 3);
    }
    rest = rest.substr(0, rest.find_first_of("/?#"));
    std::string portText;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        e.host = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos && close + 1 < rest.size() && rest[close + 1] == ':')
            portText = rest.substr(close + 2);
    } else if (std::count(rest.begin(), rest.end(), ':') == 1) {
        const std::size_t colon = rest.find(':');
        e.host = rest.substr(0, colon);
        portText = rest.substr(colon + 1);
    } else {
        e.host = rest;  // a name, an IPv4 address or a bare IPv6 literal
    }
    if (const int own = PortOrZero(portText); own > 0)
        e.port = own;
    return e;
}

std::string ServiceHostPortText(const std::string& hostValue, int port) {
    const TServiceEndpoint e = ParseServiceHost(hostValue, port);
    std::string text = e.host.find(':') != std::string::npos ? "[" + e.host + "]" : e.host;
    if (e.port > 0)
        text += ":" + std::to_string(e.port);
    return e.scheme == "http" ? text : e.scheme + "://" + text;
}

std::string ServiceBaseUrlOf(const std::string& hostPortText) {
    return hostPortText.find("://") == std::string::npos ? "http://" + hostPortText : hostPortText;
}

std::string ServiceBaseUrl(const std::string& hostValue, int port) {
    return ServiceBaseUrlOf(ServiceHostPortText(hostValue, port));
}

bool IsHttpsAddress(const std::string& address) {
    return platform::AsciiLower(platform::Trim(address).substr(0, 8)) == "https://";
}

}  // namespace service
