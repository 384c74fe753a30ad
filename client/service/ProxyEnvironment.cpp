/*
 * Builds a TProxyEnvironment from variables read through an EnvironmentReader, then picks the
 * proxy for one request from it. ReadProxyEnvironment takes the first non-empty variable of each
 * group, with all_proxy as the fallback for both schemes, and splits no_proxy into lowercase host
 * suffixes. ProxyFor checks the request's host against those suffixes.
 */
#include "client/service/ProxyEnvironment.h"

#include <cstdlib>

#include "platform/Text.h"

namespace service {

std::string ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

namespace {

std::string FirstSet(const EnvironmentReader& env, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::string value = platform::Trim(env(name));
        if (!value.empty()) {
            while (value.size() > 1 && value.back() == '/')
                value.pop_back();
            return value;
        }
    }
    return {};
}

}  // namespace

TProxyEnvironment ReadProxyEnvironment(const EnvironmentReader& env) {
    TProxyEnvironment p;
    const std::string all = FirstSet(env, {"all_proxy", "ALL_PROXY"});
    p.forHttps = FirstSet(env, {"https_proxy", "HTTPS_PROXY"});
    p.forHttp = FirstSet(env, {"http_proxy"});  // HTTP_PROXY can be set by a web request (CGI)
    if (p.forHttps.empty())
        p.forHttps = all;
    if (p.forHttp.empty())
        p.forHttp = all;
    const std::string list = FirstSet(env, {"no_proxy", "NO_PROXY"});
    std::size_t start = 0;
    // The <= bound reads the entry after the last comma; find's npos is clamped to the size.
    // Example: "a.com, .B.org,*" gives a.com, b.org and *, and sets allDirect.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        std::string entry = platform::AsciiLower(platform::Trim(list.substr(start, end - start)));
        if (entry == "*")
            p.allDirect = true;
        if (!entry.empty() && entry.front() == '.')
            entry.erase(0, 1);
        if (!entry.empty())
            p.direct.push_back(std::move(entry));
        start = end + 1;
    }
    return p;
}

std::string ProxyFor(const TProxyEnvironment& proxies, const std::string& scheme,
                     const std::string& host) {
    const std::string lowerScheme = platform::AsciiLower(scheme);
    // Any scheme other than https uses the http proxy.
    const std::string& proxy = lowerScheme == "https" ? proxies.forHttps : proxies.forHttp;
    if (proxy.empty() || proxies.allDirect)
        return {};
    const std::string name = platform::AsciiLower(host);
    for (const std::string& entry : proxies.direct) {
        // A host matches when it equals the entry or ends with "." plus the entry. For example,
        // with example.com, api.example.com goes direct and badexample.com does not.
        if (name == entry || (name.size() > entry.size() &&
                              name.compare(name.size() - entry.size(), entry.size(), entry) == 0 &&
                              name[name.size() - entry.size() - 1] == '.'))
            return {};
    }
    return proxy;
}

}  // namespace service
