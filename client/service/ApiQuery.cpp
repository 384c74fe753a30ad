/*
 * Builds signed request addresses for the service API. The constructor fixes the message code and
 * the first parameter, which alone make up the signed text. add appends further parameters in call
 * order, and query emits KEY, then M, the first pair and the rest, percent-encoding values but
 * never keys.
 */
#include "client/service/ApiQuery.h"

#include "client/service/ApiSignature.h"

namespace service {

TApiQuery::TApiQuery(int messageCode, std::string firstKey, std::string firstValue)
    : code_(messageCode), firstKey_(std::move(firstKey)), firstValue_(std::move(firstValue)) {}

TApiQuery& TApiQuery::add(std::string key, std::string value) {
    further_.emplace_back(std::move(key), std::move(value));
    return *this;
}

TApiQuery& TApiQuery::add(std::string key, long long value) {
    return add(std::move(key), std::to_string(value));
}

std::string TApiQuery::signedText() const {
    // The first value is signed unencoded. For example, code 12 with ("UID", "a b") signs
    // "M=12&UID=a b", while query sends "UID=a%20b".
    return "M=" + std::to_string(code_) + "&" + firstKey_ + "=" + firstValue_;
}

std::string TApiQuery::signature() const {
    return Md5Hex(signedText());
}

std::string TApiQuery::query() const {
    std::string q = "KEY=" + signature() + "&M=" + std::to_string(code_) + "&" + firstKey_ + "=" +
                    PercentEncodeQueryValue(firstValue_);
    for (const auto& [key, value] : further_) {
        q += '&';
        q += key;
        q += '=';
        q += PercentEncodeQueryValue(value);
    }
    return q;
}

std::string TApiQuery::url(const std::string& host, int port) const {
    return ServiceBaseUrl(host, port) + "/api.aspx?" + query();
}

std::string UrlWithPasswordMasked(const std::string& url, const std::string& mask) {
    const std::string key = "&PWD=";
    // Only the first "&PWD=" is matched, and the value runs to the next '&' or the end. For
    // example, "...&PWD=x&T=1" becomes "...&PWD=******&T=1".
    const std::size_t start = url.find(key);
    if (start == std::string::npos)
        return url;
    const std::size_t value = start + key.size();
    const std::size_t end = url.find('&', value);
    return url.substr(0, value) + mask +
           (end == std::string::npos ? std::string() : url.substr(end));
}

std::string BusId(int userId) {
    // substr with a count of 5 keeps shorter texts whole. A negative ID keeps its minus sign among
    // the five characters, so -12345 gives "-1234".
    return std::to_string(userId).substr(0, 5);
}

std::string FileNamePart(const std::string& path) {
    // Only '/' is treated as a folder separator.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace service
