#include "client/service/TlsOptions.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "client/service/ServiceAddress.h"
#include "client/shell/Configuration.h"
#include "platform/Text.h"

namespace {

std::mutex g_optionsMutex;
TTlsOptions g_options;

// Adds the certificates of the PEM text to the handle's store, after libcurl has loaded
// the system's.
CURLcode AddExtraCas(CURL*, void* sslContext, void* user) {
    const auto* pem = static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())), BIO_free);
    if (!store || !bio)
        return CURLE_OUT_OF_MEMORY;
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, cert);  // an already present one is no error
        X509_free(cert);
    }
    return CURLE_OK;
}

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
    options.caFile = platform::Trim(IniReadString(kSectionBizAgent, "CAFile", ""));
    SetServiceTlsOptions(options);
    std::string error;
    if (!options.caFile.empty())
        ReadCaBundle(options.caFile, error);
    return error;
}

std::string ReadCaBundle(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) {
        error = "无法读取证书文件 " + path;
        return {};
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_free);
    int count = 0;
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

void ApplyTlsVerification(CURL* handle, const std::string& caPem) {
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (caPem.empty())
        return;
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, AddExtraCas);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &caPem);
}

std::string CertificateFailureText(CURLcode code, const std::string& url,
                                   const std::string& reason) {
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            break;
        default:
            return {};
    }
    return std::string(kCertificateRefused) + " " + ParseServiceHost(url, 0).host + ": " + reason;
}

std::string CertificateFailureIn(const std::string& failureText) {
    const std::size_t start = failureText.find(kCertificateRefused);
    if (start == std::string::npos)
        return {};
    const std::size_t end = failureText.find(']', start);
    return failureText.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
