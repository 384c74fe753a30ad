// Certificate verification of every HTTPS exchange with the service: the
// system's trust store, plus the certificate authorities of CAFile.
#pragma once

#include <curl/curl.h>

#include <string>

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

// Verifies peer and host name on the handle, trusting the system's CAs and those of
// `caPem` (PEM text, kept alive by the caller until the transfer ends).
void ApplyTlsVerification(CURL* handle, const std::string& caPem);

// The start of the failure text of a refused certificate.
inline constexpr const char* kCertificateRefused = "服务器证书未通过验证";

// For a failed exchange: kCertificateRefused + " <host>: <reason>" when the certificate
// was the problem, else empty.
std::string CertificateFailureText(CURLcode code, const std::string& url,
                                   const std::string& reason);

// The CertificateFailureText inside a failure text (up to its closing "]"); empty when
// the failure was not a refused certificate.
std::string CertificateFailureIn(const std::string& failureText);
