// The embedded browser's proxy from the standard environment, as libcurl reads
// it: https_proxy (or HTTPS_PROXY) for https, http_proxy for http, all_proxy
// for both, and no_proxy's hosts going direct. Loopback goes through the proxy
// too unless no_proxy names it, as it does for libcurl.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Reads one environment variable; empty when unset.
using EnvironmentReader = std::function<std::string(const char* name)>;

// The browser engine's command-line flags ("--proxy-server=...", "--proxy-bypass-list=...",
// or "--no-proxy-server" when no_proxy is "*"); none when the environment names no proxy.
std::vector<std::string> BrowserProxyFlags(const EnvironmentReader& env);
