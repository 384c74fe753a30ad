/*
 * Verifies a server's DER certificate chain with OpenSSL against a store built only from the PEM
 * certificates in caPem. Certificates after the first are offered as untrusted intermediates. The
 * first is checked for the SSL server purpose and for naming host, matched as an IP address when
 * host parses as one and as a DNS name otherwise. Each failure sets reason and returns false, and
 * a failed verification reports OpenSSL's error text.
 */
#include "client/service/CertificateChainCheck.h"

#include <arpa/inet.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace service {

namespace {

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

X509Ptr FromDer(const std::string& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    // d2i_X509 yields null for bytes that are not a DER certificate, which gives an empty pointer.
    return X509Ptr(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), X509_free);
}

bool IsIpAddress(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

bool ChainTrustedByCaBundle(const std::vector<std::string>& derChain, const std::string& host,
                            const std::string& caPem, std::string& reason) {
    if (derChain.empty()) {
        reason = "没有证书链";
        return false;
    }
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(),
                                                                  X509_STORE_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(caPem.data(), static_cast<int>(caPem.size())), BIO_free);
    int cas = 0;
    // Reads until the PEM text runs out or stops parsing. The store takes its own reference, so
    // each certificate is freed here.
    while (X509* ca = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        cas += X509_STORE_add_cert(store.get(), ca) == 1 ? 1 : 0;
        X509_free(ca);
    }
    // Only certificates the store accepted are counted. With none, no chain could lead to a
    // trusted CA.
    if (cas == 0) {
        reason = "CAFile 中没有证书";
        return false;
    }
    X509Ptr leaf = FromDer(derChain.front());
    if (!leaf) {
        reason = "服务器证书无法解析";
        return false;
    }
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> untrusted(
        sk_X509_new_null(), [](STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); });
    for (std::size_t i = 1; i < derChain.size(); ++i) {
        // Intermediates that fail to parse are left out rather than failing the check. The stack
        // owns the rest and frees them through its deleter.
        if (X509Ptr cert = FromDer(derChain[i]))
            sk_X509_push(untrusted.get(), cert.release());
    }
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(),
                                                                        X509_STORE_CTX_free);
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), untrusted.get()) != 1) {
        reason = "无法检查证书";
        return false;
    }
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    const int named = IsIpAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                                        : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    // An empty host is refused even when setting the name succeeded.
    if (host.empty() || named != 1) {
        reason = "无效的主机名: " + host;
        return false;
    }
    if (X509_verify_cert(ctx.get()) == 1)
        return true;
    reason = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));
    return false;
}

}  // namespace service
