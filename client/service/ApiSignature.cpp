/*
 * Provides the MD5 digest used to sign API requests, computed through OpenSSL's EVP interface,
 * plus percent encoding and decoding of query values. Md5Hex returns an empty string when any EVP
 * step fails. PercentDecode returns false on an incomplete or non-hex escape, leaving out with
 * what was decoded before it.
 */
#include "client/service/ApiSignature.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/Text.h"

namespace service {

std::string Md5Hex(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // unique_ptr frees the context on every return path, including the failure branch.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
        return std::string();
    }
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high nibble comes first and digits are upper-case, so byte 0x3A gives "3A".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

namespace {
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentEncodeQueryValue(std::string_view value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Iterating as unsigned char keeps c >> 4 within 0 to 15 for bytes above 0x7F. For example,
    // UTF-8 "é" (C3 A9) becomes "%C3%A9" and a space becomes "%20".
    for (unsigned char c : value) {
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool PercentDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both hex digits must follow the '%', so "%4" and a trailing "%" return false.
        if (i + 2 >= text.size())
            return false;
        int hi = platform::HexDigitValue(text[i + 1]);
        int lo = platform::HexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        // For example, "%2F" gives 2*16+15 = 47, which is '/'. Skipping two more characters moves
        // past the escape.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

}  // namespace service
