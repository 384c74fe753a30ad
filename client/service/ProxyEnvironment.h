// The standard proxy environment as libcurl reads it: https_proxy (or
// HTTPS_PROXY) for https, http_proxy (never HTTP_PROXY) for http, all_proxy
// (or ALL_PROXY) for both, and no_proxy (or NO_PROXY) hosts going direct.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace service {

// Reads one environment variable; empty when unset.
using EnvironmentReader = std::function<std::string(const char* name)>;
std::string ProcessEnvironment(const char* name);

struct TProxyEnvironment {
    std::string forHttp;  // proxy address as given, trailing slashes dropped
    std::string forHttps;
    std::vector<std::string> direct;  // no_proxy entries, lowercase, without a leading dot
    bool allDirect = false;           // no_proxy is "*"
};

TProxyEnvironment ReadProxyEnvironment(const EnvironmentReader& env = ProcessEnvironment);

// The proxy a request to scheme://host goes through; empty for a direct one. A no_proxy
// entry covers the host and its subdomains.
std::string ProxyFor(const TProxyEnvironment& proxies, const std::string& scheme,
                     const std::string& host);

}  // namespace service
