// The "dcef" scheme over real files: paths, confinement, listings, texts and pages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "client/webhost/FileSchemeListing.h"
#include "tests/support/TempDir.h"

namespace webhost {
namespace {

TEST(FileSchemePathTest, AddressesBecomeLocalPaths) {
    const struct {
        const char* address;
        std::optional<std::string> path;
    } cases[] = {
        {"dcef://home/u/a%20b.txt", "/home/u/a b.txt"},
        {"dcef://home/u/a+b.txt", "/home/u/a b.txt"},
        {"dcef://home/u/100%%", "/home/u/100%"},
        {"dcef://home/u/%E6%B7%B1.txt?x=1", "/home/u/深.txt"},
        {"dcef://home/u/a.txt%3Fq", "/home/u/a.txt"},
        {"dcef://home/", "/home/"},
        {"dcef://home", ""},
        {"dcef:/home/x", ""},
        {"dcef://home/u/a%", ""},
        {"dcef://home/u/a%4", ""},
        {"dcef://home/u/%zz", std::nullopt},
        {"dcef://home/u/%4g", std::nullopt},
        {"dcef://home/u/a%00b", ""},
    };
    // "%%" gives one '%'. A '?' and everything after it are dropped, and so is a decoded "%3F". A
    // bare host, a single slash after the scheme, a trailing "%" or "%4", and an escape that
    // decodes to a zero byte all give an empty path.
    for (const auto& c : cases)
        EXPECT_EQ(FileSchemePath(c.address), c.path) << c.address;
}

TEST(FileSchemeTextsTest, SizesAndEscapes) {
    // Sizes below 1024 are whole bytes. From 1024 up the value is shown to one decimal place, with
    // the unit stepping by 1024 through PB; for example 1536 / 1024 = 1.5 kB. At 2^60 the text is
    // "big".
    EXPECT_EQ(SizeText(0), "0 B");
    EXPECT_EQ(SizeText(1023), "1023 B");
    EXPECT_EQ(SizeText(1024), "1.0 kB");
    EXPECT_EQ(SizeText(1536), "1.5 kB");
    EXPECT_EQ(SizeText(1024ull * 1024), "1.0 MB");
    EXPECT_EQ(SizeText(5ull << 30), "5.0 GB");
    EXPECT_EQ(SizeText(1ull << 40), "1.0 TB");
    EXPECT_EQ(SizeText(1ull << 50), "1.0 PB");
    EXPECT_EQ(SizeText(1ull << 60), "big");

    EXPECT_EQ(EscapeForScriptLine("a\"b\\c"), "a\\\"b\\\\c");
    EXPECT_EQ(EscapeForScriptLine("深圳.txt"), "\\u6DF1\\u5733.txt");
    EXPECT_EQ(EscapeForScriptLine("caf\xC3\xA9"), "caf\xC3\xA9") << "below 256 is copied";
    EXPECT_EQ(EscapeForScriptLine("</script>\n"), "\\u003C/script>\\u000A");
    EXPECT_EQ(EscapeForScriptLine("\xF0\x9F\x98\x80"), "\\uD83D\\uDE00");
}

TEST(FileSchemeTextsTest, ContentTypes) {
    const auto none = [](const std::string&) { return std::string(); };
    const auto known = [](const std::string&) { return std::string("text/plain"); };
    // The lookup is asked first. When it returns empty or is null, the built-in extension table is
    // used, case-insensitively ("PDF"), and anything else falls back to octet-stream.
    EXPECT_EQ(FileContentType("/a/b.txt", known), "text/plain");
    EXPECT_EQ(FileContentType("/a/b.PDF", none), "application/pdf");
    EXPECT_EQ(FileContentType("/a/b.xyz", none), "application/octet-stream");
    EXPECT_EQ(FileContentType("/a/b", nullptr), "application/octet-stream");
}

class FileSchemeAnswerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data folder holds a subfolder, files just below and at 1024 bytes, a dot file and a
        // non-ASCII name. Beside it sits a file outside the root, and two symlinks inside the root
        // point out to it and to its folder.
        root_ = dir_.path() + "/data";
        std::filesystem::create_directories(root_ + "/VocFile/sub");
        testsupport::WriteFile(root_ + "/VocFile/a1023.bin", std::string(1023, 'x'));
        testsupport::WriteFile(root_ + "/VocFile/B1024.bin", std::string(1024, 'y'));
        testsupport::WriteFile(root_ + "/VocFile/.hidden", "h");
        testsupport::WriteFile(root_ + "/VocFile/录音.mp3", "mp3");
        testsupport::WriteFile(dir_.path() + "/outside.ini", "Password=secret");
        ASSERT_EQ(::symlink((dir_.path() + "/outside.ini").c_str(), (root_ + "/link.ini").c_str()),
                  0);
        ASSERT_EQ(::symlink(dir_.path().c_str(), (root_ + "/uplink").c_str()), 0);
    }
    // dcef://HOST/rest for a local path /HOST/rest.
    std::string Address(const std::string& path) { return "dcef:/" + path; }
    TFileSchemeReply Answer(const std::string& address) {
        // The content-type lookup is null, so the mp3 below falls back to octet-stream.
        return AnswerFileScheme(address, root_, "<html>TEMPLATE</html>\n", nullptr);
    }

    testsupport::TempDir dir_;
    std::string root_;
};

TEST_F(FileSchemeAnswerTest, ServesFilesInsideTheDataFolder) {
    // The file name is sent percent-encoded, and the reply's path holds the decoded name.
    const TFileSchemeReply reply = Answer(Address(root_ + "/VocFile/%E5%BD%95%E9%9F%B3.mp3"));
    ASSERT_EQ(reply.kind, TFileSchemeReply::File) << reply.logLine;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(std::filesystem::path(reply.filePath).filename().string(), "录音.mp3");
    EXPECT_EQ(reply.contentType, "application/octet-stream");
}

TEST_F(FileSchemeAnswerTest, ListsFoldersWithTheScriptLines) {
    // A folder listing is the template, then a start script with the folder path ending in '/',
    // then one addRow script per entry; every script line ends in "\r\n".
    const TFileSchemeReply reply = Answer(Address(root_ + "/VocFile"));
    ASSERT_EQ(reply.kind, TFileSchemeReply::Page);
    EXPECT_EQ(reply.contentType, "text/html");
    const std::string& body = reply.body;
    EXPECT_EQ(
        body.rfind("<html>TEMPLATE</html>\n<script>start(\"" + root_ + "/VocFile/\");</script>\r\n",
                   0),
        0u);
    const auto at = [&](const std::string& what) { return body.find(what); };
    // The ".." row comes first, with 1 as its folder flag; files carry 0 and their SizeText.
    EXPECT_NE(at("<script>addRow(\"..\",\"..\",1,"), std::string::npos);
    EXPECT_NE(at("<script>addRow(\"a1023.bin\",\"a1023.bin\",0,\"1023 B\",\""), std::string::npos);
    EXPECT_NE(at("<script>addRow(\"B1024.bin\",\"B1024.bin\",0,\"1.0 kB\",\""), std::string::npos);
    // A non-ASCII name is escaped by EscapeForScriptLine in both name fields.
    EXPECT_NE(at("addRow(\"\\u5F55\\u97F3.mp3\",\"\\u5F55\\u97F3.mp3\",0,"), std::string::npos);
    EXPECT_NE(at("addRow(\".hidden\""), std::string::npos);
    // Folders first, then files by name without regard to case.
    EXPECT_LT(at("addRow(\"..\""), at("addRow(\"sub\""));
    // The dot file is listed rather than hidden, after the folders.
    EXPECT_LT(at("addRow(\"sub\""), at("addRow(\".hidden\""));
    // 'a' sorts before 'B', so the ordering ignores case.
    EXPECT_LT(at("addRow(\"a1023.bin\""), at("addRow(\"B1024.bin\""));
    // The body's last 20 characters hold the close of a script line.
    EXPECT_NE(body.find("\");</script>\r\n", body.size() - 20), std::string::npos);
}

TEST_F(FileSchemeAnswerTest, RefusesWhatLiesOutsideTheDataFolder) {
    // Refused: outside paths given directly, through "..", through an encoded "..", or through
    // either symlink; missing files; paths not under the root; a bare scheme or host; a trailing
    // "%"; an overlong name; and markup in a name.
    const std::string refused[] = {
        Address(dir_.path() + "/outside.ini"),
        Address(root_ + "/../outside.ini"),
        Address(root_ + "/%2E%2E/outside.ini"),
        Address(root_ + "/link.ini"),
        Address(root_ + "/uplink/outside.ini"),
        Address(root_ + "/uplink"),
        Address(root_ + "/missing.txt"),
        "dcef://etc/passwd",
        "dcef://",
        "dcef://home",
        Address(root_ + "/x%"),
        Address(root_ + "/" + std::string(10000, 'a')),
        Address(root_ + "/<script>alert(1)</script>"),
    };
    for (const std::string& address : refused) {
        const TFileSchemeReply reply = Answer(address);
        EXPECT_EQ(reply.kind, TFileSchemeReply::Page) << address.substr(0, 100);
        EXPECT_EQ(reply.status, 404) << address.substr(0, 100);
        // A refusal never carries the outside file's text or a script tag, and it always leaves a
        // log line.
        EXPECT_EQ(reply.body.find("secret"), std::string::npos);
        EXPECT_EQ(reply.body.find("<script>"), std::string::npos);
        EXPECT_FALSE(reply.logLine.empty());
    }
    // The 404 body has an empty h1, so the refused address is not echoed into the page.
    EXPECT_EQ(Answer("dcef://").body,
              "<html><head><meta http-equiv=\"content-type\" content=\"text/html; "
              "charset=UTF-8\"/></head><body><h1></h1><h2>not found</h2></body></html>");
    // A bad hex escape gives a Failed reply, not a 404 page, in line with the nullopt from
    // FileSchemePath.
    EXPECT_EQ(Answer(Address(root_ + "/%zz")).kind, TFileSchemeReply::Failed);
}

}  // namespace
}  // namespace webhost
