/*
 * Sends one POST with an empty body through a libcurl easy handle and turns the outcome into a
 * THttpResult. HttpRequest prepares the handle, and curl_easy_perform then drives two callbacks.
 * AppendBody collects the answer into a BodySink capped at kMaxAnswerBytes. AbortWhenClosing stops
 * the exchange once IsClosing reports true. Failures before the transfer return a bare message
 * with code -1, transport failures get a prefix, and any HTTP response sets code 1 with the body
 * kept only for status 200.
 */
#include "client/service/HttpRequest.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "client/service/CurlTls.h"
#include "client/service/WorkerShared.h"
#include "platform/Text.h"

namespace service {

// std::call_once makes concurrent first callers wait until the single curl_global_init has
// finished, so no thread creates a handle before it.
void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsRetryableStatus(long status) {
    // Example: 503, 408 and 429 give true; 404 gives false, and so does 0 when no status was read.
    return status >= 500 || status == 408 || status == 429;
}

namespace {

bool HasHttpScheme(const std::string& url) {
    const std::string scheme = platform::AsciiLower(url.substr(0, url.find("://")));
    return url.find("://") != std::string::npos && (scheme == "http" || scheme == "https");
}

struct BodySink {
    std::string body;
    bool tooLong = false;
};

// libcurl write callback. Returning fewer bytes than it was given ends the transfer with an error,
// and HttpRequest reports that as oversize through tooLong. Example: with the body 10 bytes below
// the cap, a 100-byte chunk is refused and nothing of it is kept.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    if (sink->body.size() + n > kMaxAnswerBytes) {
        sink->tooLong = true;
        return 0;  // aborts the transfer
    }
    sink->body.append(data, n);
    return n;
}

// Ends the exchange once the program is closing: a hanging server must not hold up the exit.
// libcurl calls it at least once a second while waiting.
int AbortWhenClosing(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero return makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK, which
    // HttpRequest turns into its closing message.
    return IsClosing() ? 1 : 0;
}

}  // namespace

THttpResult HttpRequest(const std::string& url, const THttpTimeouts& timeouts,
                        const TTlsOptions& tls) {
    THttpResult result;
    EnsureCurlInitialised();
    // The deleter frees the handle on every return path below, including the early ones.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.text = "没有XMLHTTP组件!";
        return result;
    }
    // Only http and https get past this check, so no other protocol libcurl supports is ever
    // reached.
    if (!HasHttpScheme(url)) {
        result.text = "不支持的地址: " + url;
        return result;
    }
    CURL* h = curl.get();
    // Zero-filled, so an empty first byte after the transfer means libcurl left no detail, and
    // curl_easy_strerror is used instead.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    BodySink sink;
    if (curl_easy_setopt(h, CURLOPT_URL, url.c_str()) != CURLE_OK) {
        result.text = "URL无效: " + url;
        return result;
    }
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which matters when several threads run
    // requests.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // An empty POSTFIELDS with size 0 sends an empty body, so libcurl does not read one from its
    // default read source.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeouts.totalMs);
    std::string caError;
    const std::string caPem =
        tls.caFile.empty() ? std::string() : ReadCaBundle(tls.caFile, caError);
    ApplyTlsVerification(h, caPem);
    // No request header of our own: drop the form content type libcurl adds to a POST.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Content-Type:"), curl_slist_free_all);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    // libcurl calls the xferinfo callback only while NOPROGRESS is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, AbortWhenClosing);

    const CURLcode rc = curl_easy_perform(h);
    // A malformed URL counts as a request that cannot be prepared, so its message gets no prefix.
    if (rc == CURLE_URL_MALFORMAT) {
        result.text = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
        return result;
    }
    if (rc != CURLE_OK) {
        std::string message = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
        // Order matters: oversize wins over the abort and certificate cases, because a refused
        // chunk also ends the transfer with an error.
        if (sink.tooLong)
            message = "应答超过" + std::to_string(kMaxAnswerBytes) + "字节";
        else if (rc == CURLE_ABORTED_BY_CALLBACK)
            message = "程序正在退出";
        else if (std::string refused = CertificateFailureText(rc, url, message); !refused.empty())
            message = caError.empty() ? refused : refused + " (" + caError + ")";
        result.text = "xmlHttp-Send异常:" + message;
        return result;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Code 1 means any HTTP answer, including 404 or 500; callers judge status themselves, for
    // example with IsRetryableStatus.
    result.code = 1;
    result.status = status;
    // Any other status leaves text empty, and the body is dropped.
    if (status == 200)
        result.text = std::move(sink.body);
    return result;
}

}  // namespace service
