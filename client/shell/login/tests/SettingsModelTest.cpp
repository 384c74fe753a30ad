#include <gtest/gtest.h>

#include "client/core/Configuration.h"
#include "client/core/tests/ShellFixture.h"
#include "client/shell/login/SettingsModel.h"

using core::IniReadString;
using core::IniWriteInteger;
using core::kSectionBizAgent;
using shell::LoadSetupValues;
using shell::SaveSetupValues;
using shell::TSetupValues;

namespace {

class SettingsModelTest : public ShellFixture {
  protected:
    std::string key(const std::string& k) { return IniReadString(kSectionBizAgent, k, "<none>"); }
};

TEST_F(SettingsModelTest, FreshInstallationShowsTheDefaults) {
    const TSetupValues v = LoadSetupValues();
    EXPECT_EQ(v.AreaCode, "");
    EXPECT_EQ(v.LocalTelLength, "8");
    EXPECT_FALSE(v.ExtensionLine);
    EXPECT_FALSE(v.ExtensionControlsEnabled());
    EXPECT_EQ(v.ExtNoLen, "3");
    EXPECT_EQ(v.PrefixDTMF, "9");
    EXPECT_EQ(v.PrefixCID, "9");
    EXPECT_FALSE(v.PopupCallout);
    EXPECT_FALSE(v.AutoLogin);
    EXPECT_TRUE(v.EnableLog);
}

TEST_F(SettingsModelTest, SavesEveryKeyAndReadsThemBack) {
    TSetupValues v = LoadSetupValues();
    v.AreaCode = "010";
    v.ExtensionLine = true;
    v.ExtNoLen = "4";
    // Prefixes are trimmed on save: " 0 " is stored as "0", and the blank item " " is stored as an
    // empty string that loads back as "".
    v.PrefixDTMF = " 0 ";
    v.PrefixCID = " ";  // the blank item
    v.PopupCallout = true;
    v.AutoLogin = true;
    v.EnableLog = false;
    EXPECT_TRUE(SaveSetupValues(v).saved);
    EXPECT_EQ(key("AreaCode"), "010");
    EXPECT_EQ(key("LocalTelLength"), "8");
    // ExtensionLine is stored under the key LineType, so true becomes "1".
    EXPECT_EQ(key("LineType"), "1");
    EXPECT_EQ(key("ExtNoLen"), "4");
    EXPECT_EQ(key("PrefixDTMF"), "0");
    EXPECT_EQ(key("PrefixCID"), "");
    EXPECT_EQ(key("PopupCallout"), "1");
    EXPECT_EQ(key("AutoLogin"), "1");
    EXPECT_EQ(key("EnableLog"), "0");
    const TSetupValues back = LoadSetupValues();
    EXPECT_TRUE(back.ExtensionLine);
    EXPECT_TRUE(back.ExtensionControlsEnabled());
    EXPECT_EQ(back.PrefixCID, "");
}

// An invalid local length stops the save right after AreaCode. AreaCode is written, every later
// key stays absent, and saved is false.
TEST_F(SettingsModelTest, LettersAsLocalLengthSaveTheAreaCodeOnly) {
    TSetupValues v = LoadSetupValues();
    v.AreaCode = "021";
    v.LocalTelLength = "abc";
    v.AutoLogin = true;
    const auto r = SaveSetupValues(v);
    EXPECT_FALSE(r.saved);
    // The error text is compared byte for byte, so any change to the message wording must change
    // this test too.
    EXPECT_EQ(r.error, "本地固话长度 'abc' 不是有效的整数。") << "in the dialog's language";
    EXPECT_EQ(key("AreaCode"), "021");
    for (const char* k : {"LocalTelLength", "PrefixDTMF", "LineType", "AutoLogin"})
        EXPECT_EQ(key(k), "<none>") << k;
}

TEST_F(SettingsModelTest, LettersAsExtensionLengthSkipThatKeyAlone) {
    // The stored 5 shows that the unparsable "x4" leaves the old value in place while the save
    // still succeeds and the other keys are written.
    IniWriteInteger(kSectionBizAgent, "ExtNoLen", 5);
    TSetupValues v = LoadSetupValues();
    v.ExtNoLen = "x4";
    v.EnableLog = false;
    EXPECT_TRUE(SaveSetupValues(v).saved);
    EXPECT_EQ(key("ExtNoLen"), "5");
    EXPECT_EQ(key("EnableLog"), "0");
    EXPECT_EQ(key("LocalTelLength"), "8");
}

}  // namespace
