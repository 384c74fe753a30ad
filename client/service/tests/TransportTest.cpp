// HttpRequest against a real loopback server, GetJsonField, Md5Hex and the
// request addresses.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/service/ApiQuery.h"
#include "client/service/ApiSignature.h"
#include "client/service/HttpRequest.h"
#include "client/service/JsonField.h"
#include "client/service/WorkerShared.h"
#include "client/service/tests/LoopbackHttpServer.h"

using service::BusId;
using service::FileNamePart;
using service::GetJsonField;
using service::GetJsonText;
using service::HttpRequest;
using service::JsonFieldText;
using service::kMaxAnswerBytes;
using service::Md5Hex;
using service::ResetClosingForTests;
using service::SetClosing;
using service::TApiQuery;
using service::THttpResult;
using service::THttpTimeouts;
using servicetest::ClosedPort;
using servicetest::TLoopbackHttpServer;
using servicetest::TReply;

namespace {

// Builds a plain HTTP URL to the loopback server's port, with a short API path by default.
std::string UrlOn(const TLoopbackHttpServer& server, const std::string& path = "/api.aspx?M=1") {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
}

}  // namespace

// HttpRequest sends a POST with an empty body and no content type, passes the query through
// unchanged, and reports code 1 for a completed exchange alongside the HTTP status.
TEST(HttpRequestTest, PostsAnEmptyBodyAndReturnsTheAnswerOf200) {
    TLoopbackHttpServer server;
    server.setReply({200, "{\"State\":1000}"});
    const THttpResult r = HttpRequest(UrlOn(server, "/api.aspx?KEY=AB&M=1001&AgentID=7"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.text, "{\"State\":1000}");
    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api.aspx?KEY=AB&M=1001&AgentID=7");
    EXPECT_EQ(request.bodySize, 0u);
    EXPECT_EQ(request.headers.count("content-type"), 0u);
}

// Answers that complete are code 1 whatever their status. Only a 200 carries its body as text, so
// the 404 and 500 bodies are dropped. The binary body and the 3 MiB body come back whole, which
// also shows that the answer limit is above 3 MiB.
TEST(HttpRequestTest, AnswersThatAreNotTransportFailures) {
    struct Case {
        const char* name;
        TReply reply;
        long status;
        std::string text;
    };
    // The explicit length of 17 keeps the embedded zero bytes that a plain C string would cut off.
    const std::string binary("\x00\xff\x01{\"State\"\x00:1000}", 17);
    const std::string big(3 * 1024 * 1024, 'x');
    const Case cases[] = {
        {"404 gives no text", {404, "not here"}, 404, ""},
        {"500 gives no text", {500, "{\"State\":1000}"}, 500, ""},
        {"empty 200", {200, ""}, 200, ""},
        {"binary 200 comes back byte for byte", {200, binary}, 200, binary},
        {"several megabytes", {200, big}, 200, big},
    };
    TLoopbackHttpServer server;
    for (const auto& c : cases) {
        server.setReply(c.reply);
        const THttpResult r = HttpRequest(UrlOn(server));
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
    }
}

// Each failure gives code -1 and text that starts with the send prefix and has more after it. The
// cases are a connection closed with no answer, a body shorter than its Content-Length of 100,
// bytes that are not HTTP, and a body one byte over kMaxAnswerBytes.
TEST(HttpRequestTest, TransportFailuresCarryTheSendPrefixAndLibcurlsMessage) {
    struct Case {
        const char* name;
        TReply reply;
    };
    TReply truncated;
    truncated.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"State\":10";
    TReply garbage;
    // The explicit length of 24 covers the whole byte string.
    garbage.raw = std::string("\x16\x03\x01 not http at all\r\n\r\n", 24);
    TReply dropped;
    dropped.drop = true;
    TReply huge;
    huge.body = std::string(kMaxAnswerBytes + 1, 'y');
    const Case cases[] = {
        {"dropped connection", dropped},
        {"truncated answer", truncated},
        {"not HTTP", garbage},
        {"answer over the limit", huge},
    };
    TLoopbackHttpServer server;
    for (const auto& c : cases) {
        server.setReply(c.reply);
        const THttpResult r = HttpRequest(UrlOn(server));
        EXPECT_EQ(r.code, -1) << c.name;
        EXPECT_EQ(r.text.rfind("xmlHttp-Send异常:", 0), 0u) << c.name << ": " << r.text;
        EXPECT_GT(r.text.size(), std::string("xmlHttp-Send异常:").size()) << c.name;
    }
}

// "onnect" matches the connection message whether it begins with a capital letter or not.
TEST(HttpRequestTest, UnreachablePortFailsWithTheConnectionMessage) {
    const THttpResult r = HttpRequest("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.text.rfind("xmlHttp-Send异常:", 0), 0u) << r.text;
    EXPECT_NE(r.text.find("onnect"), std::string::npos) << r.text;
}

// With the short time-outs the exchange with a server that never answers ends with code -1 well
// within 5 s.
TEST(HttpRequestTest, AHangingServerIsGivenUpAfterTheTotalTimeout) {
    TLoopbackHttpServer server;
    TReply hang;
    hang.hang = true;
    server.setReply(hang);
    const auto start = std::chrono::steady_clock::now();
    const THttpResult r = HttpRequest(UrlOn(server), THttpTimeouts{1000, 800});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.text.rfind("xmlHttp-Send异常:", 0), 0u) << r.text;
    EXPECT_LT(took, std::chrono::seconds(5));
}

// The request starts with the default time-outs on its own thread. After 300 ms SetClosing makes
// it end within 5 s with exactly the prefix plus the closing message. ResetClosingForTests comes
// after the join, so later tests can send again.
TEST(HttpRequestTest, AnExchangeWithAHangingServerEndsWhenTheProgramCloses) {
    TLoopbackHttpServer server;
    TReply hang;
    hang.hang = true;
    server.setReply(hang);
    THttpResult r;
    std::thread worker([&] { r = HttpRequest(UrlOn(server)); });  // a minute's time-out
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto closing = std::chrono::steady_clock::now();
    SetClosing();
    worker.join();
    const auto took = std::chrono::steady_clock::now() - closing;
    ResetClosingForTests();
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.text, "xmlHttp-Send异常:程序正在退出");
    EXPECT_LT(took, std::chrono::seconds(5));
}

// An unknown scheme fails before anything is sent: the text is not empty and lacks the send
// prefix.
TEST(HttpRequestTest, AUrlThatCannotBeSentFailsWithoutTheSendPrefix) {
    const THttpResult r = HttpRequest("ftp2://127.0.0.1/");
    EXPECT_EQ(r.code, -1);
    EXPECT_FALSE(r.text.empty());
    EXPECT_NE(r.text.rfind("xmlHttp-Send异常:", 0), 0u) << r.text;
}

// GetJsonField returns the raw text of a top-level member: strings keep their quotes, and objects
// and arrays come whole. A leading BOM and whitespace are skipped, and an escaped key matches its
// decoded name. With a duplicate key the first wins. Nested or quoted look-alikes never match. A
// member counts only if it is complete before the text breaks off. Text that cannot be read up to
// the member, such as an unescaped quote or a hundred nested levels, gives an empty result.
TEST(GetJsonFieldTest, TakesTheRawTextOfOneTopLevelKey) {
    struct Case {
        std::string answer, key, expected;
    };
    const Case cases[] = {
        // Compact, as the service writes it: strings keep their quotes.
        {R"({"State":1000,"GUID":"ab12"})", "State", "1000"},
        {R"({"State":1000,"GUID":"ab12"})", "GUID", "\"ab12\""},
        {R"({"a":1,"b":22})", "b", "22"},
        {"{\"a\":1,\"b\":22}\r\n", "b", "22"},
        // Ordinary JSON: whitespace around keys, colons, values and commas.
        {R"({"State": 1000})", "State", "1000"},
        {"{\n  \"State\" : 1000 ,\n  \"City\" :\t\"深圳\"\n}\n", "City", "\"深圳\""},
        {"\xEF\xBB\xBF {\"State\":1000}", "State", "1000"},
        // Strings whole: commas, escaped quotes, backslashes, \u escapes, Chinese.
        {R"({"name":"Lee, Ann","x":1})", "name", "\"Lee, Ann\""},
        {R"({"CompanyName": "星河贸易, 有限公司", "City": "深圳"})", "CompanyName",
         "\"星河贸易, 有限公司\""},
        {R"({"n":"say \"hi\", \\ ok","x":1})", "n", R"("say \"hi\", \\ ok")"},
        {R"({"p":"\u5e7f\u4e1c","x":1})", "p", R"("\u5e7f\u4e1c")"},
        // Nested values whole; a key inside one, or inside a string, is not a member.
        {R"({"o":{"p":1,"q":[2,3]},"r":4})", "o", R"({"p":1,"q":[2,3]})"},
        {R"({"o":{"State":5},"State":1000})", "State", "1000"},
        {R"({"sNote":"see \"State\":5","State":1000})", "State", "1000"},
        {R"({"a":[1,{"b":"]"}],"b":true})", "b", "true"},
        {R"({"a":null})", "a", "null"},
        {R"({"\u0053tate":7})", "State", "7"},
        {R"({"a":1,"a":2})", "a", "1"},
        // Missing keys: case-sensitive, empty answers, no object.
        {R"({"GUID":"x"})", "Guid", ""},
        {"", "State", ""},
        {"{}", "State", ""},
        {"ab", "State", ""},
        {R"("State":7)", "State", ""},
        {std::string("\x01\"State\":1\xff", 11), "State", ""},
        // Truncated or malformed: members before the break still count.
        {R"({"State":)", "State", ""},
        {R"({"State":1000,"GUID":"ab)", "State", "1000"},
        {R"({"State":1000,"GUID":"ab)", "GUID", ""},
        {R"({"State":10)", "State", ""},
        {R"({"o":{"p":1)", "o", ""},
        {R"({"sNote":"see "State":5","State":1000})", "State", ""},
        {R"({"a":tru})", "a", ""},
        {R"({"a":"\x"})", "a", ""},
        {std::string(200, '[') + "]", "a", ""},
        {R"({"a":)" + std::string(100, '[') + std::string(100, ']') + "}", "a", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetJsonField(c.answer, c.key), c.expected) << c.answer << " / " << c.key;
    }
}

TEST(GetJsonFieldTest, JsonFieldTextDecodesStringValues) {
    struct Case {
        std::string raw, expected;
    };
    const Case cases[] = {
        {R"("ab12")", "ab12"},
        {R"("星河贸易, 有限公司")", "星河贸易, 有限公司"},
        {R"("say \"hi\", \\ \/ \t")", "say \"hi\", \\ / \t"},
        {R"("\u5e7f\u4e1c")", "广东"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\ud83d x")", "\xEF\xBF\xBD x"},
        {R"("a\u0000b")",
         "a\xEF\xBF\xBD"
         "b"},
        {"1000", "1000"},
        {"null", ""},
        {"", ""},
        {R"({"p":1})", R"({"p":1})"},
        // No complete string: as it is.
        {"\"", "\""},
        {R"("ab)", R"("ab)"},
        {R"("a"b")", R"("a"b")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonFieldText(c.raw), c.expected) << c.raw;
}

TEST(GetJsonFieldTest, GetJsonTextReadsStringValuesWhole) {
    const std::string answer = R"({"Province":"广东","City":"深圳","Corp":"移动, 分公司"})";
    EXPECT_EQ(GetJsonText(answer, "Province"), "广东");
    EXPECT_EQ(GetJsonText(answer, "City"), "深圳");
    EXPECT_EQ(GetJsonText(answer, "Corp"), "移动, 分公司");
    EXPECT_EQ(GetJsonText(R"({ "Province" : "\u5e7f\u4e1c" , "City": "深圳" })", "Province"),
              "广东");
    EXPECT_EQ(GetJsonText(answer, "Missing"), "");
    EXPECT_EQ(GetJsonText("", "City"), "");
    EXPECT_EQ(GetJsonText("{}", "City"), "");
    EXPECT_EQ(GetJsonText(R"({"City":"深\"圳"})", "City"), R"(深"圳)");
}

// The first and last checks are the standard MD5 digests of "" and "abc", written in upper-case
// hex.
TEST(Md5HexTest, UpperCaseDigestOfTheBytes) {
    EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5Hex("M=1001&AgentID=8001"), Md5Hex("M=1001&AgentID=8001"));
    EXPECT_EQ(Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

// Only M and the first key and value are signed; members added later appear in the URL but not in
// the signature. The KEY comes first in the query, followed by the members in the order given.
// Values are percent-encoded as UTF-8 bytes with upper-case hex, with space as %20 and unreserved
// characters left as they are. The signature is taken over the unencoded text.
TEST(ApiQueryTest, KeysOrderSignatureAndEncoding) {
    TApiQuery q(1001, "AgentID", "8001");
    q.add("TeleNumber", "13800138000").add("Guid", "\"g-1\"");
    EXPECT_EQ(q.signedText(), "M=1001&AgentID=8001");
    EXPECT_EQ(q.url("127.0.0.1", 8081),
              "http://127.0.0.1:8081/api.aspx?KEY=" + Md5Hex("M=1001&AgentID=8001") +
                  "&M=1001&AgentID=8001&TeleNumber=13800138000&Guid=%22g-1%22");

    // Unreserved characters go unchanged: the URL is then the plain one.
    EXPECT_EQ(TApiQuery(1002, "AgentID", "5").add("A", "aZ09-._~").query(),
              "KEY=" + Md5Hex("M=1002&AgentID=5") + "&M=1002&AgentID=5&A=aZ09-._~");

    struct Case {
        std::string value, encoded;
    };
    const Case cases[] = {
        {"a b", "a%20b"}, {"x&y=z", "x%26y%3Dz"},         {"#1", "%231"}, {"50%", "50%25"},
        {"1+1", "1%2B1"}, {"张三", "%E5%BC%A0%E4%B8%89"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TApiQuery(1, "K", "v").add("X", c.value).query(),
                  "KEY=" + Md5Hex("M=1&K=v") + "&M=1&K=v&X=" + c.encoded)
            << c.value;
    }
    // The signature covers the unencoded text.
    EXPECT_EQ(TApiQuery(1021, "EnterpriseID", "a b").signature(),
              Md5Hex("M=1021&EnterpriseID=a b"));
}

// BusId keeps at most the first 5 digits, so 123456789 gives "12345". FileNamePart returns the
// text after the last slash, the whole text when there is none, and empty for empty input.
TEST(ApiQueryTest, BusIdAndFileNamePart) {
    EXPECT_EQ(BusId(1234), "1234");
    EXPECT_EQ(BusId(12345), "12345");
    EXPECT_EQ(BusId(123456789), "12345");
    EXPECT_EQ(FileNamePart("/home/a/VocFile/20240315/x.mp3"), "x.mp3");
    EXPECT_EQ(FileNamePart("x.mp3"), "x.mp3");
    EXPECT_EQ(FileNamePart(""), "");
}
