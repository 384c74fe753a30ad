/*
 * Builds a self-signed P-256 certificate authority with OpenSSL in the constructor and writes its
 * certificate as PEM. Issue makes a fresh key and a server certificate signed by that CA, then
 * writes the chain and the key as two PEM files. Keys holds the CA's key and certificate for the
 * object's lifetime, and the destructor frees them. All certificates, CA or issued, draw their
 * serial numbers from one process-wide atomic counter, so serials differ across all TestCa
 * objects.
 */
#include "tests/support/TestCa.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testsupport {

struct TestCa::Keys {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

namespace {

std::atomic<long> g_serial{1};

EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        throw std::runtime_error("EVP_EC_gen failed");
    return key;
}

// X509V3_set_ctx gives the extension code both issuer and subject, which it needs to compute
// "hash" and "keyid:always" key identifiers. A value that does not parse throws instead of being
// skipped.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        throw std::runtime_error("bad extension " + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Version value 2 means X.509 v3, which extensions require. Days become seconds relative to now:
// fromDays -1 and toDays 30 give validity from 86400 s ago to 2592000 s ahead. The result has no
// issuer and no signature yet; callers add both.
X509* NewCertificate(const std::string& commonName, EVP_PKEY* key, int fromDays, int toDays) {
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), g_serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), fromDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert), toDays * 86400L);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    return cert;
}

// Certificates are written in the given order, followed by the key when one is given. A null key
// writes certificates only.
void WritePem(const std::string& path, const std::vector<X509*>& certs, EVP_PKEY* key) {
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f)
        throw std::runtime_error("cannot write " + path);
    for (X509* cert : certs)
        PEM_write_X509(f.get(), cert);
    if (key)
        PEM_write_PrivateKey(f.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
}

// Chooses between IP: and DNS: entries in subjectAltName: text that parses as IPv4 or IPv6 counts
// as an address.
bool IsIpAddress(const std::string& text) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

}  // namespace

TestCa::TestCa(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)), keys_(new Keys) {
    keys_->key = NewKey();
    keys_->cert = NewCertificate(name_ + " CA", keys_->key, -1, 365);
    // Issuer equals subject, and the signature below uses the CA's own key.
    X509_set_issuer_name(keys_->cert, X509_get_subject_name(keys_->cert));
    AddExtension(keys_->cert, keys_->cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(keys_->cert, keys_->cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(keys_->cert, keys_->cert, NID_subject_key_identifier, "hash");
    X509_sign(keys_->cert, keys_->key, EVP_sha256());
    caFile_ = folder_ + "/" + name_ + "-ca.pem";
    WritePem(caFile_, {keys_->cert}, nullptr);
}

TestCa::~TestCa() {
    X509_free(keys_->cert);
    EVP_PKEY_free(keys_->key);
    delete keys_;
}

IssuedCertificate TestCa::Issue(const std::string& fileStem,
                                const std::vector<std::string>& altNames, int fromDays,
                                int toDays) {
    // unique_ptr frees the new key and certificate if an AddExtension throws. WritePem only
    // borrows them.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(NewKey(), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(
        NewCertificate(altNames.empty() ? fileStem : altNames.front(), key.get(), fromDays, toDays),
        X509_free);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(keys_->cert));
    std::string san;
    for (const std::string& alt : altNames)
        san += (san.empty() ? "" : ",") + std::string(IsIpAddress(alt) ? "IP:" : "DNS:") + alt;
    if (!san.empty())
        AddExtension(cert.get(), keys_->cert, NID_subject_alt_name, san);
    AddExtension(cert.get(), keys_->cert, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), keys_->cert, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), keys_->cert, NID_authority_key_identifier, "keyid:always");
    X509_sign(cert.get(), keys_->key, EVP_sha256());
    IssuedCertificate issued{folder_ + "/" + fileStem + "-cert.pem",
                             folder_ + "/" + fileStem + "-key.pem"};
    // The certificate file holds the server certificate followed by the CA's, so a server loading
    // it presents the whole chain.
    WritePem(issued.certFile, {cert.get(), keys_->cert}, nullptr);
    WritePem(issued.keyFile, {}, key.get());
    return issued;
}

}  // namespace testsupport
