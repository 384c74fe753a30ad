/*
 * Holds the process's single sign-in context, service address and start-up flags as function-local
 * statics, each created on its first call.
 */
#include "client/core/SignInContext.h"

namespace core {

const TAppInfo& TSignInContext::FirstApp() const {
    static const TAppInfo kNone;
    return Apps.empty() ? kNone : Apps.front();
}

TAppInfo& TSignInContext::FirstApp() {
    // Adds an empty entry so the caller can fill it.
    if (Apps.empty())
        Apps.emplace_back();
    return Apps.front();
}

TSignInContext& SignInContext() {
    static TSignInContext context;
    return context;
}

std::string& ServiceHostPort() {
    static std::string hostPort;
    return hostPort;
}

TStartupFlags& StartupFlags() {
    static TStartupFlags flags;
    return flags;
}

}  // namespace core
