/*
 * Provides the shared test machinery: helpers for signed queries and multipart bodies, a raw
 * socket exchange for wire-level tests, and the DemoServiceTest fixture. SetUp makes a fresh
 * temporary folder and starts a service on a free port with an in-memory database. StartService
 * can restart with other options, stopping the old service first, and TearDown stops it and
 * removes the folder. The JSON helpers send through a client that passes targets unencoded, check
 * the status and parse the body without throwing.
 */
#include "tools/demo-service/tests/DemoServiceFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "client/service/ApiSignature.h"

using service::Md5Hex;

namespace demo::testing {

// Signs only the M pair and the first key pair. For 1021, "EnterpriseID" and "demo" the KEY is the
// digest of "M=1021&EnterpriseID=demo", followed by that same text. Values are not encoded.
std::string SignedQuery(int code, const std::string& firstKey, const std::string& value) {
    const std::string signedText = "M=" + std::to_string(code) + "&" + firstKey + "=" + value;
    return "KEY=" + Md5Hex(signedText) + "&" + signedText;
}

// Lays out a multipart body with a fixed delimiter: a file part named file1 carrying localPath as
// its filename, then an empty text1 part, then the closing delimiter with "--".
std::string ClientUploadBody(const std::string& localPath, const std::string& content) {
    const std::string delimiter = "-----------------------------7cf1d6c47c";
    return delimiter + "\r\n" + "Content-Disposition: form-data; name=\"file1\"; filename=\"" +
           localPath + "\"\r\n" + "Content-Type: application/octet-stream\r\n" + "\r\n" + content +
           "\r\n" + delimiter + "\r\n" + "Content-Disposition: form-data; name=\"text1\"\r\n\r\n" +
           "\r\n" + delimiter + "--";
}

// Returns whatever arrived, and a failed socket or connect gives an empty result. closeWrite
// half-closes after sending so that the service sees the end of input. untilHead stops reading
// once a blank line ends the response head.
RawExchange SendRaw(int port, const std::string& bytes, bool closeWrite, bool untilHead,
                    int timeoutMs) {
    RawExchange result;
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0)
        return result;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(sock);
        return result;
    }
    // The service may answer and close before everything is sent; that is fine.
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    if (closeWrite)
        shutdown(sock, SHUT_WR);
    // One deadline covers all the reads. Each poll waits only for the time left, so the whole
    // exchange stays within timeoutMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd p{sock, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = recv(sock, buffer, sizeof buffer, 0);
        // A recv of 0 or an error is taken as the peer having closed, which tests can check
        // through peerClosed.
        if (n <= 0) {
            result.peerClosed = true;
            break;
        }
        result.received.append(buffer, static_cast<std::size_t>(n));
        if (untilHead && result.received.find("\r\n\r\n") != std::string::npos)
            break;
    }
    close(sock);
    return result;
}

void DemoServiceTest::SetUp() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "demo-service-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the new folder's name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dataDir_ = pattern;
    DemoServiceOptions options;
    // Port 0 lets the system pick a free port, which port() reports afterwards.
    options.port = 0;
    options.dataDir = dataDir_;
    options.dbPath = ":memory:";
    StartService(options);
}

void DemoServiceTest::StartService(DemoServiceOptions options) {
    if (service_)
        service_->stop();
    service_ = std::make_unique<DemoService>(options);
    std::string error;
    // A failed start records a fatal failure but only leaves this function. After a start, port()
    // must be above 0.
    ASSERT_TRUE(service_->start(error)) << error;
    ASSERT_GT(service_->port(), 0);
}

void DemoServiceTest::TearDown() {
    if (service_)
        service_->stop();
    service_.reset();
    std::error_code ec;
    // Removal errors are collected in ec and ignored, so a missing folder does not fail the test.
    std::filesystem::remove_all(dataDir_, ec);
}

httplib::Client DemoServiceTest::Client() const {
    httplib::Client client("127.0.0.1", service_->port());
    client.set_read_timeout(10, 0);
    client.set_connection_timeout(5, 0);
    // With URL encoding off, percent escapes and raw bytes in test targets reach the service
    // unchanged.
    client.set_url_encode(false);  // targets go on the wire exactly as the tests write them
    return client;
}

namespace {
// A missing response adds a failure and gives a null Json. Otherwise the status is checked, and a
// body that is not JSON becomes a discarded value instead of a throw.
Json ParseBody(const httplib::Result& res, int expectedStatus) {
    if (!res) {
        ADD_FAILURE() << "no answer: " << httplib::to_string(res.error());
        return Json();
    }
    EXPECT_EQ(res->status, expectedStatus) << res->body;
    return Json::parse(res->body, nullptr, false);
}
}  // namespace

Json DemoServiceTest::PostJson(const std::string& target, int expectedStatus) {
    auto client = Client();
    return ParseBody(client.Post(target.c_str()), expectedStatus);
}

Json DemoServiceTest::GetJson(const std::string& target, int expectedStatus) {
    auto client = Client();
    return ParseBody(client.Get(target.c_str()), expectedStatus);
}

Json DemoServiceTest::PostAdmin(const std::string& target, const std::string& body,
                                int expectedStatus) {
    auto client = Client();
    return ParseBody(client.Post(target.c_str(), body, "application/json"), expectedStatus);
}

}  // namespace demo::testing
