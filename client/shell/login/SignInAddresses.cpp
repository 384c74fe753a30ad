/*
 * Builds the addresses the login flow requests. The enterprise look-up and the application sign-in
 * carry an MD5 KEY over their signed text, and the version document comes from configuration with
 * a built-in fallback. The sign-in account gets its own form-style escaping rather than the shared
 * query encoder.
 */
#include "client/shell/login/SignInAddresses.h"

#include <cctype>

#include "client/core/SettingsTable.h"
#include "client/service/ApiSignature.h"
#include "client/service/ServiceAddress.h"
#include "platform/Text.h"

using service::Md5Hex;
using service::PercentEncodeQueryValue;
using service::ServiceBaseUrl;

namespace shell {

namespace settings = core::settings;

std::string EncodeUserAccount(std::string_view account) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kKept = "!$'()*-.@_";
    std::string out;
    for (const char ch : account) {
        const auto b = static_cast<unsigned char>(ch);
        // Only ASCII letters and digits pass the isalnum test; the b < 0x80 guard keeps a locale
        // from counting UTF-8 bytes as letters. For example, "é" (C3 A9) becomes %C3%A9, and "a b"
        // becomes a+b.
        if ((b < 0x80 && std::isalnum(b)) || kKept.find(ch) != std::string_view::npos) {
            out += ch;
        } else if (ch == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

std::string EnterpriseLookupUrl(const std::string& host, int port, const std::string& account) {
    // Signed as typed; on the wire, what a URL cannot carry as it is is escaped,
    // and the service checks the signature over the decoded value.
    const std::string signedText = "M=1021&EnterpriseID=" + account;
    return ServiceBaseUrl(host, port) + "/api.aspx?KEY=" + Md5Hex(signedText) +
           "&M=1021&EnterpriseID=" + PercentEncodeQueryValue(account);
}

std::string AppLoginUrl(const std::string& base, const std::string& enterpriseId, int r,
                        const std::string& userAccount, const std::string& password, int appId) {
    const std::string signedText = "M=2001&EnterpriseID=" + enterpriseId;
    // AppId 100 gets the password digest in lowercase; every other AppId gets Md5Hex's own case.
    const std::string digest =
        appId == 100 ? platform::AsciiLower(Md5Hex(password)) : Md5Hex(password);
    return base + "?KEY=" + Md5Hex(signedText) + "&" + signedText + "&R=" + std::to_string(r) +
           "&UserAccount=" + EncodeUserAccount(userAccount) + "&PWD=" + digest;
}

std::string VersionDocumentUrl() {
    const std::string configured = settings::kUrlVerInfo.Read();
    if (!configured.empty())
        return configured;
    return std::string("http://") + kBuiltInVersionHost + kVersionDocumentPath;
}

}  // namespace shell
