// Settings deployed once per machine in the XDG configuration folders.
#include "client/core/SystemConfiguration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "ShellFixture.h"

using core::IniReadInteger;
using core::IniReadString;
using core::IniWriteInteger;
using core::IniWriteString;
using core::SystemConfigFiles;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Points XDG_CONFIG_DIRS at two temporary folders with a relative entry between them, and restores
// the caller's value afterwards.
class SystemConfigurationTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The optional tells an unset variable from an empty one, so TearDown can restore exactly
        // the earlier state.
        if (const char* old = std::getenv("XDG_CONFIG_DIRS"))
            saved_ = old;
        for (const char* folder : {"first/quorvel", "second/quorvel"})
            std::filesystem::create_directories(dir.file(folder));
        // The relative entry is expected to be skipped: the next test expects only the two
        // absolute folders.
        setenv("XDG_CONFIG_DIRS", (dir.file("first") + ":relative:" + dir.file("second")).c_str(),
               1);
    }
    void TearDown() override {
        if (saved_)
            setenv("XDG_CONFIG_DIRS", saved_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_DIRS");
        ShellFixture::TearDown();
    }
    std::optional<std::string> saved_;
};

// Lookup order checked here: the user's file, then the first system folder, then the second, then
// the default passed by the caller.
TEST_F(SystemConfigurationTest, UserFileWinsSystemFilesFillDefaultLast) {
    WriteFile(dir.file("RodiZerad.ini"), "[BizAgent]\nUser=agent7\nPort=9000\nCompany=\n");
    const std::string first =
        "[BizAgent]\nUser=admin\nPort=8443\nCompany=acme\n"
        "urlVerInfo=https://svc.example.com/verinfo/QuorvelVerInfo/\n";
    const std::string second =
        "[BizAgent]\nurlVerInfo=https://other/\nCAFile=/etc/ca.pem\n"
        "LineType=1\n[SKIN]\nSkinName=Blue\n";
    WriteFile(dir.file("first/quorvel/RodiZerad.ini"), first);
    WriteFile(dir.file("second/quorvel/RodiZerad.ini"), second);

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"BizAgent", "User", "agent7"},  // the user's file wins
        {"BizAgent", "Company", ""},     // even with an empty value
        {"BizAgent", "urlVerInfo", "https://svc.example.com/verinfo/QuorvelVerInfo/"},
        {"bizagent", "cafile", "/etc/ca.pem"},  // the second folder fills what the first lacks
        {"SKIN", "SkinName", "Blue"},
        {"BizAgent", "AreaCode", "0755"},  // nowhere: the call site's default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(IniReadString(c.section, c.key, "0755"), c.expected);
    }
    // Port comes from the user's file (9000 over 8443), LineType only from the second folder, and
    // ExtNoLen from nowhere, so its default 3 is returned.
    EXPECT_EQ(IniReadInteger("BizAgent", "Port", 8081), 9000);
    EXPECT_EQ(IniReadInteger("BizAgent", "LineType", 0), 1);
    EXPECT_EQ(IniReadInteger("BizAgent", "ExtNoLen", 3), 3);

    // Writes go to the user's file and then win; the system files stay as they were.
    IniWriteString("BizAgent", "CAFile", "/home/agent/ca.pem");
    // Writing 0 over the system value 1 must shadow it, not merely fall back to it.
    IniWriteInteger("BizAgent", "LineType", 0);
    EXPECT_EQ(IniReadString("BizAgent", "CAFile", ""), "/home/agent/ca.pem");
    EXPECT_EQ(IniReadInteger("BizAgent", "LineType", 1), 0);
    // The system files are compared byte for byte to show that writes never touch them.
    EXPECT_EQ(ReadFile(dir.file("first/quorvel/RodiZerad.ini")), first);
    EXPECT_EQ(ReadFile(dir.file("second/quorvel/RodiZerad.ini")), second);
}

TEST_F(SystemConfigurationTest, FoldersComeFromXdgConfigDirsElseEtcXdg) {
    EXPECT_EQ(SystemConfigFiles(),
              (std::vector<std::string>{dir.file("first/quorvel/RodiZerad.ini"),
                                        dir.file("second/quorvel/RodiZerad.ini")}));
    // An empty variable falls back to /etc/xdg just as an unset one does.
    setenv("XDG_CONFIG_DIRS", "", 1);
    EXPECT_EQ(SystemConfigFiles(), std::vector<std::string>{"/etc/xdg/quorvel/RodiZerad.ini"});
    unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(SystemConfigFiles(), std::vector<std::string>{"/etc/xdg/quorvel/RodiZerad.ini"});
    // A trailing slash gives no doubled separator, and the empty entry between the colons yields
    // no file.
    setenv("XDG_CONFIG_DIRS", "/opt/a/::/opt/b", 1);
    EXPECT_EQ(SystemConfigFiles(), (std::vector<std::string>{"/opt/a/quorvel/RodiZerad.ini",
                                                             "/opt/b/quorvel/RodiZerad.ini"}));
}

}  // namespace
