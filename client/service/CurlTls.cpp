/*
 * Configures a libcurl handle to verify the peer certificate and host name. When a PEM text is
 * given, its certificates are added to the TLS store through libcurl's SSL context callback, which
 * reads the caller's string through the stored pointer. Certificate-related libcurl errors are
 * turned into a log text naming the host.
 */
#include "client/service/CurlTls.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

#include "client/service/ServiceAddress.h"
#include "client/service/TlsOptions.h"

namespace service {

namespace {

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

void ApplyTlsVerification(CURL* handle, const std::string& caPem) {
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no extra CAs, only the system store applies and no callback is installed.
    if (caPem.empty())
        return;
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, AddExtraCas);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &caPem);
}

std::string CertificateFailureText(CURLcode code, const std::string& url,
                                   const std::string& reason) {
    // Only these five codes count as certificate failures. Any other code, CURLE_OK included,
    // gives an empty text.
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

}  // namespace service
