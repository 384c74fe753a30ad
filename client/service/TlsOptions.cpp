/*
 * Keeps the process-wide TLS options behind a mutex and fills them from the CAFile setting.
 * ReadCaBundle checks a PEM file by reading it whole and counting the certificates OpenSSL can
 * parse from it. CertificateFailureIn picks a refused-certificate message out of a longer failure
 * text.
 */
#include "client/service/TlsOptions.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "client/core/SettingsTable.h"
#include "platform/Text.h"

namespace service {

namespace settings = core::settings;

namespace {

// Guarded by g_optionsMutex; ServiceTlsOptions returns a copy, so callers never hold the lock.
std::mutex g_optionsMutex;
TTlsOptions g_options;

}  // namespace

void SetServiceTlsOptions(TTlsOptions options) {
    std::lock_guard lock(g_optionsMutex);
    g_options = std::move(options);
}

TTlsOptions ServiceTlsOptions() {
    std::lock_guard lock(g_optionsMutex);
    return g_options;
}

std::string LoadServiceTlsOptions() {
    TTlsOptions options;
    options.caFile = platform::Trim(settings::kCAFile.Read());
    // The path is stored even when the file proves unusable; the bundle read below only produces
    // the error text, and its contents are discarded.
    SetServiceTlsOptions(options);
    std::string error;
    if (!options.caFile.empty())
        ReadCaBundle(options.caFile, error);
    return error;
}

std::string ReadCaBundle(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Reading to the end sets eof together with fail, so only a failure without eof counts as
    // unreadable; a file that cannot be opened fails without eof.
    if (!in.good() && !in.eof()) {
        error = "无法读取证书文件 " + path;
        return {};
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_free);
    int count = 0;
    // PEM_read_bio_X509 returns null at the end of the data or at the first block it cannot parse,
    // so count covers the leading certificates only.
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        ++count;
        X509_free(cert);
    }
    if (count == 0) {
        error = "证书文件中没有PEM格式的证书: " + path;
        return {};
    }
    return text;
}

std::string CertificateFailureIn(const std::string& failureText) {
    const std::size_t start = failureText.find(kCertificateRefused);
    if (start == std::string::npos)
        return {};
    const std::size_t end = failureText.find(']', start);
    // For "a 服务器证书未通过验证: x] b" this gives the text from the marker up to, not including, "]";
    // without a "]" it gives the rest of the string.
    return failureText.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace service
