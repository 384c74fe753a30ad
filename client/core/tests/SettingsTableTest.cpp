/*
 * Checks the settings table in three ways. First, the rows' shape: one row per key and reader,
 * integer defaults that parse, one section and type per key, and defaults that differ only on an
 * agreed list. Second, how the accessors behave on a real file. Third, a scan of the source tree
 * for INI reads and writes that go around the accessors; RawSettingAccesses does the scan, and the
 * last test runs it on a small tree to show what it reports.
 */
#include "client/core/SettingsTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ShellFixture.h"

using core::ConfigFilePath;
using core::IniWriteString;
using core::kSectionBizAgent;
using core::kSectionSkin;
using core::SettingReader;
using core::SettingType;
using core::TIntegerSetting;
using core::TSettingRow;
using core::TTextSetting;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace settings = core::settings;
namespace settings_table = core::settings_table;

namespace {

namespace fs = std::filesystem;

// The files that may read and write INI files without the table: the raw
// access itself, the platform's reader, and the device library's own files.
const std::set<std::string> kRawAccessAllowed = {
    "client/core/Configuration.h",
    "client/core/Configuration.cpp",
    "client/core/SettingsTable.cpp",
    "client/core/SystemConfiguration.cpp",
    "platform/ProfileFile.h",
    "platform/ProfileFile.cpp",
    "device/adapter/BoxSettingsFile.cpp",
    "device/adapter/DvsSettings.cpp",
};

// Every line of the program's sources (tests, benchmarks and tools' tests
// left out: they arrange files) that reads or writes an INI file by section
// and key instead of through a table accessor, as "path:line".
std::vector<std::string> RawSettingAccesses(const fs::path& root) {
    // Matches the raw call names only when an opening parenthesis follows, so accessor calls like
    // .Read() do not match; \b keeps longer names that merely end in these out.
    static const std::regex raw(
        R"(\b(IniRead|IniWrite)(String|Integer)\s*\(|\b(Read|Write)Profile(String|Int)\s*\()");
    std::vector<std::string> found;
    // A missing top folder is skipped, so the scan also works on the small tree built by the last
    // test.
    for (const char* top : {"client", "device", "platform", "tools"}) {
        if (!fs::is_directory(root / top))
            continue;
        for (auto it = fs::recursive_directory_iterator(root / top);
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            // Folders named tests or bench are pruned at every depth below the top folders.
            if (it->is_directory() && (name == "tests" || name == "bench")) {
                it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            // Paths are made relative to root with forward slashes so they compare with the
            // kRawAccessAllowed entries.
            const std::string relative = fs::relative(it->path(), root).generic_string();
            if (kRawAccessAllowed.count(relative))
                continue;
            std::ifstream in(it->path());
            std::string line;
            // Line numbers start at 1 and rise by one per getline, so a match on the second line
            // reports ":2".
            for (int number = 1; std::getline(in, line); ++number) {
                if (std::regex_search(line, raw))
                    found.push_back(relative + ":" + std::to_string(number));
            }
        }
    }
    return found;
}

// The row as a failure names it: its place in the table, section, key and part.
std::string Describe(const TSettingRow& row) {
    // The pointer difference into kRows gives the row's index, so the row must be an element of
    // kRows, not a copy.
    const auto index = &row - settings_table::kRows.data();
    return "row " + std::to_string(index) + ": " + std::string(row.section) + "/" +
           std::string(row.key) + " (" + std::string(row.part) + ")";
}

TEST(SettingsTable, EveryReaderOfAKeyHasOneRowWithTypeDefaultAndPart) {
    std::set<std::pair<std::string_view, SettingReader>> seen;
    std::map<std::string_view, const TSettingRow*> firstOfKey;
    for (const TSettingRow& row : settings_table::kRows) {
        SCOPED_TRACE(Describe(row));
        EXPECT_TRUE(row.section == kSectionBizAgent || row.section == kSectionSkin);
        EXPECT_FALSE(row.key.empty());
        EXPECT_FALSE(row.part.empty());
        // The set is keyed by key and reader, so a second row with the same pair fails the insert.
        EXPECT_TRUE(seen.insert({row.key, row.reader}).second) << "two rows for one reader";
        int value = 0;
        if (row.type == SettingType::Integer) {
            EXPECT_TRUE(settings_table::ParseDecimal(row.defaultValue, value));
        }
        // The readers of one key agree on where it is and what it holds.
        auto [first, added] = firstOfKey.emplace(row.key, &row);
        if (!added) {
            EXPECT_EQ(first->second->section, row.section);
            EXPECT_EQ(first->second->type, row.type);
        }
    }
}

// The readers whose defaults differ, and nothing else: a new difference must
// be added here on purpose.
TEST(SettingsTable, ReadersDifferOnlyWhereIntended) {
    const std::map<std::string_view, std::map<SettingReader, std::string_view>> intended = {
        {"AreaCode", {{SettingReader::Agent, "0755"}, {SettingReader::SettingsDialog, ""}}},
        {"PrefixDTMF", {{SettingReader::Agent, ""}, {SettingReader::SettingsDialog, "9"}}},
        {"PrefixCID", {{SettingReader::Agent, ""}, {SettingReader::SettingsDialog, "9"}}},
        {"ExtNoLen", {{SettingReader::Agent, "0"}, {SettingReader::SettingsDialog, "3"}}},
    };
    std::map<std::string_view, std::map<SettingReader, std::string_view>> defaults;
    for (const TSettingRow& row : settings_table::kRows)
        defaults[row.key][row.reader] = row.defaultValue;
    std::map<std::string_view, std::map<SettingReader, std::string_view>> differing;
    for (const auto& [key, byReader] : defaults) {
        // A key differs when any reader's default differs from the first reader's in map order;
        // the whole reader map is then recorded, so a key with one reader never differs.
        const std::string_view first = byReader.begin()->second;
        for (const auto& entry : byReader) {
            if (entry.second != first)
                differing[key] = byReader;
        }
    }
    // Comparing whole maps makes the test fail both on an unintended difference and on an intended
    // one that has disappeared.
    EXPECT_EQ(differing, intended);
}

class SettingsTableFile : public ShellFixture {};

// Through each row's accessor: the row's default from a file without the key,
// else what was written; an integer that is not a number reads as the default.
TEST_F(SettingsTableFile, EveryRowReadsItsDefaultThenWhatWasWritten) {
    for (const TSettingRow& row : settings_table::kRows) {
        SCOPED_TRACE(Describe(row));
        // Removing the file before each row makes every first Read see the key missing.
        fs::remove(ConfigFilePath());
        if (row.type == SettingType::Text) {
            const TTextSetting setting(row);
            EXPECT_EQ(setting.Read(), row.defaultValue);
            setting.Write("value 值");
            EXPECT_EQ(setting.Read(), "value 值");
        } else {
            const TIntegerSetting setting(row);
            // The comparison is on text, so each integer default must be written canonically: "08"
            // would parse to 8 but fail here.
            EXPECT_EQ(std::to_string(setting.Read()), row.defaultValue);
            setting.Write(-42);
            EXPECT_EQ(setting.Read(), -42);
            // Overwrites the integer with text through the raw writer, so the next Read meets a
            // value that does not parse.
            IniWriteString(std::string(row.section), std::string(row.key), "abc");
            EXPECT_EQ(setting.Read(), setting.Default());
        }
    }
}

TEST_F(SettingsTableFile, ReadersOfOneKeyShareTheValueOnceWritten) {
    // With ExtNoLen absent, each reader gets its own default: 0 for the agent and 3 for the
    // dialog.
    EXPECT_EQ(settings::kExtNoLenForAgent.Read(), 0);
    EXPECT_EQ(settings::kExtNoLenInDialog.Read(), 3);
    settings::kExtNoLenInDialog.Write(4);
    // One write is seen by both readers, because they share the section and key.
    EXPECT_EQ(settings::kExtNoLenForAgent.Read(), 4);
    EXPECT_EQ(settings::kAreaCodeForAgent.Read(), "0755");
    // A lower-case section and key in the file still satisfy both AreaCode readers.
    WriteFile(ConfigFilePath(), "[bizagent]\nareacode=020\n");
    EXPECT_EQ(settings::kAreaCodeForAgent.Read(), "020");
    EXPECT_EQ(settings::kAreaCodeInDialog.Read(), "020");
}

TEST(SettingsTableSources, NoSettingIsReadOrWrittenAroundTheTable) {
    EXPECT_EQ(RawSettingAccesses(QUORVEL_SOURCE_DIR), std::vector<std::string>{});
}

TEST(SettingsTableSources, TheCheckFindsARawReadOutsideTestsAndTheAllowedFiles) {
    TempDir tree;
    fs::create_directories(tree.file("client/agent/tests"));
    fs::create_directories(tree.file("client/core"));
    fs::create_directories(tree.file("device/adapter"));
    WriteFile(tree.file("client/agent/Reader.cpp"),
              "int a = settings::kExtNoLenForAgent.Read();\n"
              "int b = IniReadInteger(kSectionBizAgent, \"ExtNoLen\", 5);\n");
    WriteFile(tree.file("client/agent/Writer.h"),
              "inline void W() { platform::WriteProfileString(f, \"A\", \"k\", \"v\"); }\n");
    // This file sits under a tests folder and the next two are on the allowed list, so none of the
    // three may be reported.
    WriteFile(tree.file("client/agent/tests/ReaderTest.cpp"), "IniReadString(s, k, d);\n");
    WriteFile(tree.file("client/core/Configuration.cpp"), "IniReadString(s, k, d);\n");
    WriteFile(tree.file("device/adapter/DvsSettings.cpp"),
              "platform::ReadProfileInt(f, s, k, 1);\n");
    auto found = RawSettingAccesses(tree.path());
    // Sorted because the order of directory iteration is unspecified.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found,
              (std::vector<std::string>{"client/agent/Reader.cpp:2", "client/agent/Writer.h:1"}));
}

}  // namespace
