// The request addresses of the enterprise look-up, the application sign-in
// and the version document.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The user account as the application sign-in sends it: UTF-8, letters,
// digits and ! $ ' ( ) * - . @ _ kept, a space as "+", every other byte %XX.
std::string EncodeUserAccount(std::string_view account);

// ServiceBaseUrl(host, port) + "/api.aspx?KEY=<Md5Hex>&M=1021&EnterpriseID=<account>": the KEY
// signs the account as typed; in the address, bytes other than letters, digits
// and - . _ ~ are %XX, since HTTP cannot carry spaces or raw UTF-8 in a target.
std::string EnterpriseLookupUrl(const std::string& host, int port, const std::string& account);

// "<base>?KEY=<Md5Hex>&M=2001&EnterpriseID=<id>&R=<r>&UserAccount=<encoded>&PWD=<digest>";
// the digest is lowercase for AppId 100.
std::string AppLoginUrl(const std::string& base, const std::string& enterpriseId, int r,
                        const std::string& userAccount, const std::string& password, int appId);

// The built-in address of the version document.
inline constexpr char kBuiltInVersionHost[] = "127.0.0.1:8081";
inline constexpr char kVersionDocumentPath[] = "/verinfo/QuorvelVerInfo/";

// urlVerInfo of the configuration, else the built-in address.
std::string VersionDocumentUrl();

}  // namespace shell
