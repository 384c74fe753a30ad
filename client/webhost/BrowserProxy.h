// The embedded browser's proxy from the standard proxy environment, as libcurl
// reads it. Loopback goes through the proxy too unless no_proxy names it, as it
// does for libcurl.
#pragma once

#include <string>
#include <vector>

#include "client/service/ProxyEnvironment.h"

namespace webhost {

// The browser engine's command-line flags ("--proxy-server=...", "--proxy-bypass-list=...",
// or "--no-proxy-server" when no_proxy is "*"); none when the environment names no proxy.
std::vector<std::string> BrowserProxyFlags(const service::EnvironmentReader& env);

}  // namespace webhost
