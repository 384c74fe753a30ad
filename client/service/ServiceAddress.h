// The addresses built from the service host. The host value (urlRealHostIP, or
// the Host setting) is a bare host, which means HTTP, or carries its scheme:
// "https://host". A port inside the value wins over the separate port.
#pragma once

#include <string>

namespace service {

struct TServiceEndpoint {
    std::string scheme;  // lowercase; "http" for a bare host
    std::string host;    // without brackets
    int port = 0;        // 0: the scheme's default
};

// Accepts "host", "http://host", "https://host/", "host:8443", "[::1]", "[::1]:8443" and a
// bare IPv6 literal "::1"; a path after the host is dropped.
TServiceEndpoint ParseServiceHost(const std::string& hostValue, int port);

// "host:port" for HTTP (as the service host has always been written), "https://host:port"
// otherwise; an IPv6 literal in brackets.
std::string ServiceHostPortText(const std::string& hostValue, int port);

// The base address of a ServiceHostPortText(): "http://" + it when it has no scheme.
std::string ServiceBaseUrlOf(const std::string& hostPortText);

// "scheme://host:port", without a trailing slash.
std::string ServiceBaseUrl(const std::string& hostValue, int port);

// True when the address starts with "https://" (any case).
bool IsHttpsAddress(const std::string& address);

}  // namespace service
