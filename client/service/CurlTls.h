// Certificate verification of one libcurl exchange.
#pragma once

#include <curl/curl.h>

#include <string>

namespace service {

// Verifies peer and host name on the handle, trusting the system's CAs and those of
// `caPem` (PEM text, kept alive by the caller until the transfer ends).
void ApplyTlsVerification(CURL* handle, const std::string& caPem);

// For a failed exchange: kCertificateRefused + " <host>: <reason>" when the certificate
// was the problem, else empty.
std::string CertificateFailureText(CURLcode code, const std::string& url,
                                   const std::string& reason);

}  // namespace service
