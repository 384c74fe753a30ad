// Certificate verification of every HTTPS exchange with the service: the
// system's trust store, plus the certificate authorities of CAFile.
#pragma once

#include <string>

namespace service {

struct TTlsOptions {
    std::string caFile;  // PEM file of extra trusted CAs; empty for none
};

// The options every exchange uses unless it is handed others. Set at start-up.
void SetServiceTlsOptions(TTlsOptions options);
TTlsOptions ServiceTlsOptions();

// Sets the service options from the configuration (CAFile of BizAgent). Returns the
// problem when the named file is unusable; the system's trust store still applies then.
std::string LoadServiceTlsOptions();

// Reads the CAs of a PEM file; empty with `error` set when it holds none or cannot be read.
std::string ReadCaBundle(const std::string& path, std::string& error);

// The start of the failure text of a refused certificate.
inline constexpr const char* kCertificateRefused = "服务器证书未通过验证";

// The CertificateFailureText inside a failure text (up to its closing "]"); empty when
// the failure was not a refused certificate.
std::string CertificateFailureIn(const std::string& failureText);

}  // namespace service
