/*
 * Tests the upgrade check. ParseVersionText turns text into a TFileVersion, and
 * ParseVersionDocument reads the server's JSON. HasNewerVersion compares each listed item with the
 * installed file through an injected reader, and UpgraderArguments builds the upgrader's command
 * line. The test's reader records every path it is asked for, so the cases can also assert how
 * many files were consulted before the answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "client/shell/login/VersionCheck.h"
#include "platform/FileVersion.h"
#include "tests/support/TempDir.h"

using shell::FileVersionReader;
using shell::HasNewerVersion;
using shell::ParseVersionDocument;
using shell::ParseVersionText;
using shell::TUpgradeItem;
using shell::TVersionDocument;
using shell::UpgraderArguments;

namespace {

using platform::TFileVersion;

// A three-part text keeps only its first part, so "1.0.3" reads as 1.0.0.0. A part that is not an
// integer or is out of range reads as 0 without stopping the other parts, as in "1.x.3.4".
TEST(ParseVersionText, ReadsAPartOnlyWhenADotFollowsIt) {
    struct Case {
        std::string text;
        TFileVersion v;
    } cases[] = {
        {"1.0.3.12", {1, 0, 3, 12}},
        {"1.0.3", {1, 0, 0, 0}},
        {"2.1.5", {2, 1, 0, 0}},
        {"2.1", {2, 0, 0, 0}},
        {"7", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"a.b.c.d", {0, 0, 0, 0}},
        {"1.x.3.4", {1, 0, 3, 4}},
        {"99999999999.1.1.1", {0, 1, 1, 1}},  // out of range reads 0
        {"1.2.3.4.5", {1, 2, 3, 0}},          // "4.5" is no integer
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVersionText(c.text), c.v) << c.text;
}

// An item newer than its installed file returns true at once: in the fourth case only one file is
// read. Equal versions go on to the next item. Paths such as "../../etc/passwd" or "/etc/passwd"
// are never read at all.
TEST(HasNewerVersion, FirstNewerElementEndsTheTest) {
    std::map<std::string, TFileVersion> installed = {{"/p/quorvel", {1, 0, 3, 9}},
                                                     {"/p/libPendrel.so", {2, 0, 0, 0}}};
    std::vector<std::string> read;
    const FileVersionReader reader = [&](const std::string& path) {
        read.push_back(path);
        const auto it = installed.find(path);
        return it == installed.end() ? TFileVersion{} : it->second;
    };
    struct Case {
        std::vector<TUpgradeItem> items;
        bool newer;
        std::size_t filesRead;
    } cases[] = {
        {{{"1.0.3.12", "quorvel"}}, true, 1},
        {{{"1.0.3", "quorvel"}}, false, 1},  // reads as 1.0.0.0
        {{{"1.0.3.9", "quorvel"}, {"2.0.0.0", "libPendrel.so"}}, false, 2},
        {{{"1.0.3.10", "quorvel"}, {"9.0.0.0", "libPendrel.so"}}, true, 1},
        {{{"0.0.0.1", "missing.so"}}, true, 1},  // a missing file reads 0.0.0.0
        {{{"0.0.0.0", "missing.so"}}, false, 1},
        {{{"9.9.9.9", "../../etc/passwd"}, {"9.9.9.9", "/etc/passwd"}}, false, 0},
        {{}, false, 0},
    };
    for (const auto& c : cases) {
        read.clear();
        TVersionDocument doc;
        // State is set to 1000, the value a good document parses to below.
        doc.State = 1000;
        doc.RodiZeradUpgradeInfo = c.items;
        // The folder "/p/" is joined with each item's Path, which gives map keys such as
        // "/p/quorvel".
        EXPECT_EQ(HasNewerVersion(doc, "/p/", reader), c.newer);
        EXPECT_EQ(read.size(), c.filesRead);
    }
}

TEST(ParseVersionDocument, BadDocumentsGiveStateZeroAndNoItems) {
    // Plain text, a top-level array, a string State, a fraction, and numbers too large for State
    // all give State 0.
    for (const char* text : {"", "not json", "[1000]", R"({"State":"1000"})", R"({"State":1.5})",
                             R"({"State":99999999999})", R"({"State":18446744073709551615})",
                             R"({"State":18446744073709550616})"}) {
        EXPECT_EQ(ParseVersionDocument(text).State, 0) << text;
    }
    const auto doc = ParseVersionDocument(
        R"({"State":1000,"urlRealHostIP":"10.1.1.1","urlRealHostPort":9000,)"
        R"("RodiZeradUpgradeInfo":[{"Ver":"1.2.3.4","Path":"quorvel"},7,{"Ver":5}]})");
    EXPECT_EQ(doc.State, 1000);
    EXPECT_EQ(doc.urlRealHostIP, "10.1.1.1");
    EXPECT_EQ(doc.urlRealHostPort, 9000);
    // The bare 7 is dropped. The element {"Ver":5} is kept, with the number read as the text "5"
    // and the absent Path read as empty.
    ASSERT_EQ(doc.RodiZeradUpgradeInfo.size(), 2u);  // the number element is skipped
    EXPECT_EQ(doc.RodiZeradUpgradeInfo[1].Ver, "5");
    EXPECT_EQ(doc.RodiZeradUpgradeInfo[1].Path, "");
}

TEST(ParseVersionDocument, TenThousandElementsAreRead) {
    std::string text = R"({"State":1000,"RodiZeradUpgradeInfo":[)";
    for (int i = 0; i < 10000; ++i)
        text +=
            std::string(i ? "," : "") + R"({"Ver":"0.0.0.0","Path":"f)" + std::to_string(i) + "\"}";
    text += "]}";
    const auto doc = ParseVersionDocument(text);
    EXPECT_EQ(doc.RodiZeradUpgradeInfo.size(), 10000u);
    EXPECT_FALSE(HasNewerVersion(doc, "/nowhere/", platform::ReadFileVersion));
}

TEST(UpgraderArguments, QuotesBecome0x05AndNothingElseChanges) {
    const std::string doc = R"({"State":1000,"Note":"a 'b' \\ c"})";
    // The program path comes first and the document second. Each double quote in the document
    // becomes byte 0x05, while backslashes and single quotes pass through unchanged.
    const auto args = UpgraderArguments("/usr/lib/quorvel/quorvel", doc);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "/usr/lib/quorvel/quorvel");
    EXPECT_EQ(args[1],
              "{\x05State\x05:1000,\x05Note\x05:\x05"
              "a 'b' \\\\ c\x05}");
}

TEST(ReadFileVersion, OwnNoteOrZero) {
    // This test program carries the build's version note.
    const TFileVersion own = platform::ReadFileVersion("/proc/self/exe");
    EXPECT_EQ(own.text(), QUORVEL_TEST_PROJECT_VERSION);
    EXPECT_EQ(platform::ProgramVersion(), own);

    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("text"), "hello");
    // These are the first 64 bytes of a real executable: the header is present but the version
    // note is not.
    std::string head = testsupport::ReadFile("/proc/self/exe").substr(0, 64);
    testsupport::WriteFile(dir.file("truncated"), head);
    // A missing file, plain text, a truncated executable, a system program and a directory all
    // read as the zero version.
    for (const std::string& path : {dir.file("missing"), dir.file("text"), dir.file("truncated"),
                                    std::string("/bin/true"), dir.path()}) {
        EXPECT_EQ(platform::ReadFileVersion(path), TFileVersion{}) << path;
    }
}

}  // namespace
