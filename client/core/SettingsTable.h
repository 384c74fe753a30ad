// Every setting of RodiZerad.ini in one table, with typed accessors.
//
// One row per key and reader: a key that two readers read with different
// defaults has a row for each, so the difference is written here and nowhere
// else. Code reads and writes a setting only through the accessors below;
// each accessor names its row at compile time (a key or reader missing from
// the table, or a type that does not match, does not compile). Nothing is
// cached: every Read opens the file, as the raw access functions do.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "client/core/Configuration.h"

namespace core {

enum class SettingType { Text, Integer };

// Who reads a setting. Each reads it with its own default.
enum class SettingReader {
    Agent,               // the telephony agent's settings
    SettingsDialog,      // loads and saves the line, pop-up, sign-in and log settings
    LoginWindow,         // the sign-in: accounts, password, service address
    VersionCheck,        // the version document's address
    MainWindow,          // pop-ups, menus, skin, version check period
    TextLog,             // the "<MSG>" lines, of the log and of the workers' hand-over
    RecordingUpload,     // the recording upload worker
    ServiceTransport,    // every request to the service (TLS)
    ConnectivityMonitor  // the reachability probe
};

struct TSettingRow {
    std::string_view section;
    std::string_view key;
    SettingType type;
    SettingReader reader;
    std::string_view defaultValue;  // as the file would hold it; integers in decimal
    std::string_view part;          // where the reader's use is described
};

// Built-in values that readers use as defaults.
inline constexpr const char* kDefaultServiceHost = "127.0.0.1";
inline constexpr const char* kDefaultSkinName = "Android OS (internal)";
inline constexpr const char* kDefaultProbeAddress = "http://www.quorvel.com/";

namespace settings_table {
using enum SettingType;
using enum SettingReader;
inline constexpr std::string_view kBiz = kSectionBizAgent;
inline constexpr std::string_view kSkin = kSectionSkin;

// clang-format off
inline constexpr std::array kRows{
    //          section key                  type     reader               default                part
    TSettingRow{kBiz,   "Host",              Text,    Agent,               kDefaultServiceHost,   "1.1"},
    TSettingRow{kBiz,   "Host",              Text,    LoginWindow,         kDefaultServiceHost,   "5.4"},
    TSettingRow{kBiz,   "Port",              Integer, Agent,               "8081",                "1.1"},
    TSettingRow{kBiz,   "Port",              Integer, LoginWindow,         "8081",                "5.4"},
    // The line settings: the agent's defaults differ from the dialog's until
    // the dialog's first save writes them all.
    TSettingRow{kBiz,   "AreaCode",          Text,    Agent,               "0755",                "1.1"},
    TSettingRow{kBiz,   "AreaCode",          Text,    SettingsDialog,      "",                    "5.7"},
    TSettingRow{kBiz,   "LocalTelLength",    Integer, Agent,               "8",                   "1.1"},
    TSettingRow{kBiz,   "LocalTelLength",    Integer, SettingsDialog,      "8",                   "5.7"},
    TSettingRow{kBiz,   "LineType",          Integer, Agent,               "0",                   "1.1"},
    TSettingRow{kBiz,   "LineType",          Integer, SettingsDialog,      "0",                   "5.7"},
    TSettingRow{kBiz,   "PrefixDTMF",        Text,    Agent,               "",                    "1.1"},
    TSettingRow{kBiz,   "PrefixDTMF",        Text,    SettingsDialog,      "9",                   "5.7"},
    TSettingRow{kBiz,   "PrefixCID",         Text,    Agent,               "",                    "1.1"},
    TSettingRow{kBiz,   "PrefixCID",         Text,    SettingsDialog,      "9",                   "5.7"},
    TSettingRow{kBiz,   "ExtNoLen",          Integer, Agent,               "0",                   "1.1"},
    TSettingRow{kBiz,   "ExtNoLen",          Integer, SettingsDialog,      "3",                   "5.7"},
    TSettingRow{kBiz,   "PopupCallout",      Integer, MainWindow,          "0",                   "4.1"},
    TSettingRow{kBiz,   "PopupCallout",      Integer, SettingsDialog,      "0",                   "5.7"},
    TSettingRow{kBiz,   "AutoLogin",         Integer, LoginWindow,         "0",                   "5.4"},
    TSettingRow{kBiz,   "AutoLogin",         Integer, SettingsDialog,      "0",                   "5.7"},
    TSettingRow{kBiz,   "EnableLog",         Integer, TextLog,             "1",                   "5.1"},
    TSettingRow{kBiz,   "EnableLog",         Integer, SettingsDialog,      "1",                   "5.7"},
    TSettingRow{kBiz,   "Company",           Text,    LoginWindow,         "",                    "5.4"},
    TSettingRow{kBiz,   "User",              Text,    LoginWindow,         "",                    "5.4"},
    TSettingRow{kBiz,   "LogPSW",            Integer, LoginWindow,         "0",                   "5.4"},
    TSettingRow{kBiz,   "PSW",               Text,    LoginWindow,         "",                    "5.4"},
    TSettingRow{kBiz,   "Org",               Text,    LoginWindow,         "",                    "5.5"},
    TSettingRow{kBiz,   "urlAPPLogin",       Text,    LoginWindow,         "",                    "5.5"},
    TSettingRow{kBiz,   "DebugApp",          Integer, LoginWindow,         "0",                   "5.5"},
    TSettingRow{kBiz,   "urlVerInfo",        Text,    VersionCheck,        "",                    "5.6"},
    TSettingRow{kBiz,   "ShowLog",           Integer, MainWindow,          "0",                   "4.3"},
    TSettingRow{kBiz,   "ShowSkin",          Integer, MainWindow,          "0",                   "4.3"},
    TSettingRow{kBiz,   "urlAPPPopupPage",   Text,    MainWindow,          "",                    "4.1"},
    TSettingRow{kBiz,   "urlAppHome",        Text,    MainWindow,          "",                    "4.1"},
    TSettingRow{kBiz,   "EnableSystemAlert", Integer, MainWindow,          "1",                   "4.3"},
    TSettingRow{kBiz,   "SecondsChkVer",     Integer, MainWindow,          "1800",                "4.3"},
    TSettingRow{kBiz,   "DelLocVocFile",     Integer, RecordingUpload,     "1",                   "2.4"},
    TSettingRow{kBiz,   "CAFile",            Text,    ServiceTransport,    "",                    "2.1"},
    TSettingRow{kBiz,   "NetProbeUrl",       Text,    ConnectivityMonitor, kDefaultProbeAddress,  "2.6"},
    TSettingRow{kSkin,  "SkinName",          Text,    MainWindow,          kDefaultSkinName,      "4.3"},
};
// clang-format on

// The row of a key and reader; not compiling when there is none of that type.
consteval const TSettingRow& Find(std::string_view key, SettingReader reader, SettingType type) {
    for (const TSettingRow& row : kRows) {
        if (row.key == key && row.reader == reader) {
            if (row.type != type)
                throw "the setting has another type in the table";
            return row;
        }
    }
    throw "the setting is not in the table";
}

// A decimal integer, as the table writes integer defaults.
constexpr bool ParseDecimal(std::string_view text, int& value) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    return true;
}
}  // namespace settings_table

// A text setting as one reader reads and writes it.
class TTextSetting {
  public:
    consteval TTextSetting(std::string_view key, SettingReader reader)
        : row_(&settings_table::Find(key, reader, SettingType::Text)) {}
    explicit TTextSetting(const TSettingRow& row) : row_(&row) {}

    std::string Read() const;  // the default when the key is missing
    void Write(const std::string& value) const;
    std::string Default() const { return std::string(row_->defaultValue); }
    const TSettingRow& Row() const { return *row_; }

  private:
    const TSettingRow* row_;
};

// An integer setting as one reader reads and writes it.
class TIntegerSetting {
  public:
    consteval TIntegerSetting(std::string_view key, SettingReader reader)
        : row_(&settings_table::Find(key, reader, SettingType::Integer)), default_(0) {
        if (!settings_table::ParseDecimal(row_->defaultValue, default_))
            throw "an integer setting's default is not a decimal integer";
    }
    explicit TIntegerSetting(const TSettingRow& row);

    int Read() const;  // the default when the key is missing or not a number
    void Write(int value) const;
    int Default() const { return default_; }
    const TSettingRow& Row() const { return *row_; }

  private:
    const TSettingRow* row_;
    int default_;
};

// The accessors, by reader. A key several readers read has one per reader.
namespace settings {
using enum SettingReader;

// The agent.
inline constexpr TTextSetting kHostForAgent{"Host", Agent};
inline constexpr TIntegerSetting kPortForAgent{"Port", Agent};
inline constexpr TTextSetting kAreaCodeForAgent{"AreaCode", Agent};
inline constexpr TIntegerSetting kLocalTelLengthForAgent{"LocalTelLength", Agent};
inline constexpr TIntegerSetting kLineTypeForAgent{"LineType", Agent};
inline constexpr TTextSetting kPrefixDTMFForAgent{"PrefixDTMF", Agent};
inline constexpr TTextSetting kPrefixCIDForAgent{"PrefixCID", Agent};
inline constexpr TIntegerSetting kExtNoLenForAgent{"ExtNoLen", Agent};

// The settings dialog.
inline constexpr TTextSetting kAreaCodeInDialog{"AreaCode", SettingsDialog};
inline constexpr TIntegerSetting kLocalTelLengthInDialog{"LocalTelLength", SettingsDialog};
inline constexpr TIntegerSetting kLineTypeInDialog{"LineType", SettingsDialog};
inline constexpr TTextSetting kPrefixDTMFInDialog{"PrefixDTMF", SettingsDialog};
inline constexpr TTextSetting kPrefixCIDInDialog{"PrefixCID", SettingsDialog};
inline constexpr TIntegerSetting kExtNoLenInDialog{"ExtNoLen", SettingsDialog};
inline constexpr TIntegerSetting kPopupCalloutInDialog{"PopupCallout", SettingsDialog};
inline constexpr TIntegerSetting kAutoLoginInDialog{"AutoLogin", SettingsDialog};
inline constexpr TIntegerSetting kEnableLogInDialog{"EnableLog", SettingsDialog};

// The login window and the version check.
inline constexpr TTextSetting kHostForLogin{"Host", LoginWindow};
inline constexpr TIntegerSetting kPortForLogin{"Port", LoginWindow};
inline constexpr TIntegerSetting kAutoLoginForLogin{"AutoLogin", LoginWindow};
inline constexpr TTextSetting kCompany{"Company", LoginWindow};
inline constexpr TTextSetting kUser{"User", LoginWindow};
inline constexpr TIntegerSetting kLogPSW{"LogPSW", LoginWindow};
inline constexpr TTextSetting kPSW{"PSW", LoginWindow};
inline constexpr TTextSetting kOrg{"Org", LoginWindow};
inline constexpr TTextSetting kUrlAPPLogin{"urlAPPLogin", LoginWindow};
inline constexpr TIntegerSetting kDebugApp{"DebugApp", LoginWindow};
inline constexpr TTextSetting kUrlVerInfo{"urlVerInfo", VersionCheck};

// The main window.
inline constexpr TIntegerSetting kPopupCalloutForMainWindow{"PopupCallout", MainWindow};
inline constexpr TIntegerSetting kShowLog{"ShowLog", MainWindow};
inline constexpr TIntegerSetting kShowSkin{"ShowSkin", MainWindow};
inline constexpr TTextSetting kUrlAPPPopupPage{"urlAPPPopupPage", MainWindow};
inline constexpr TTextSetting kUrlAppHome{"urlAppHome", MainWindow};
inline constexpr TIntegerSetting kEnableSystemAlert{"EnableSystemAlert", MainWindow};
inline constexpr TIntegerSetting kSecondsChkVer{"SecondsChkVer", MainWindow};
inline constexpr TTextSetting kSkinName{"SkinName", MainWindow};

// The log, the service client's workers and its transport.
inline constexpr TIntegerSetting kEnableLogForLog{"EnableLog", TextLog};
inline constexpr TIntegerSetting kDelLocVocFile{"DelLocVocFile", RecordingUpload};
inline constexpr TTextSetting kCAFile{"CAFile", ServiceTransport};
inline constexpr TTextSetting kNetProbeUrl{"NetProbeUrl", ConnectivityMonitor};
}  // namespace settings

}  // namespace core
