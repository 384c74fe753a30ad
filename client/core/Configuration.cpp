/*
 * Keeps the data folder's path under a mutex and routes every settings read and write to
 * RodiZerad.ini inside it. Until InitDataFolder or SetDataFolder settles the folder,
 * ConfigFilePath is the bare file name. Reads ask ConfigFileHolding which file holds the key and
 * fall back to the default when it names none; writes always go to the user's file. InitDataFolder
 * copies the old settings once, when the new file does not exist yet.
 */
#include "client/core/Configuration.h"

#include <mutex>

#include "client/core/SettingsTable.h"
#include "client/core/SystemConfiguration.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"

namespace core {

namespace {
std::mutex g_folderMutex;
std::string g_dataFolder;
}  // namespace

std::string DataFolder() {
    // Returns a copy taken under the lock, so a caller never sees a half-written path while
    // another thread sets it.
    std::lock_guard lock(g_folderMutex);
    return g_dataFolder;
}

void SetDataFolder(const std::string& folderWithSeparator) {
    std::lock_guard lock(g_folderMutex);
    g_dataFolder = folderWithSeparator;
}

std::string ConfigFilePath() {
    return DataFolder() + kConfigFileName;
}

bool InitDataFolder(const std::string& folderName) {
    const std::string docs = platform::DocumentsFolder();
    // Without a documents folder, nothing is settled and the data folder keeps its earlier value.
    if (!platform::FolderExists(docs))
        return false;
    const std::string folder = platform::JoinPath(docs, folderName);
    if (!platform::FolderExists(folder))
        platform::CreatePrivateFolder(folder);
    // Checked again because the creation reports nothing; a folder that could not be made returns
    // false.
    if (!platform::FolderExists(folder))
        return false;
    SetDataFolder(folder + platform::kPathSeparator);
    // A failed import is ignored, and the folder still counts as settled.
    try {
        ImportOldSettings();
    } catch (...) {
    }
    return true;
}

void ImportOldSettings() {
    const std::string newFile = ConfigFilePath();
    // The import runs only while the new file is missing, so it copies at most once.
    if (platform::FileExists(newFile))
        return;
    const std::string oldFile = platform::ProgramFolder() + kConfigFileName;
    if (!platform::FileExists(oldFile))
        return;

    // Empty old values are skipped, so keys without a value never reach the new file.
    auto copy = [&](const char* oldSection, const char* key, const char* newSection) {
        const std::string v = platform::ReadProfileString(oldFile, oldSection, key, "");
        if (!v.empty())
            platform::WriteProfileString(newFile, newSection, key, v);
    };
    // These keys move from the old section into BizAgent; the next group keeps its section name.
    for (const char* key : {"AreaCode", "LocalTelLength", "PrefixDTMF", "LineType", "PrefixCID",
                            "ExtNoLen", "PopupCallout", "EnableLog"}) {
        copy(kSectionOld, key, kSectionBizAgent);
    }
    for (const char* key :
         {"DebugApp", "ShowLog", "ShowSkin", "Company", "User", "EnableSystemAlert"}) {
        copy(kSectionBizAgent, key, kSectionBizAgent);
    }
    copy(kSectionSkin, "SkinName", kSectionSkin);
}

std::string IniReadString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    const std::string file = ConfigFileHolding(ConfigFilePath(), section, key);
    // An empty file name means no file holds the key, so the default is returned.
    return file.empty() ? defaultValue
                        : platform::ReadProfileString(file, section, key, defaultValue);
}

int IniReadInteger(const std::string& section, const std::string& key, int defaultValue) {
    const std::string file = ConfigFileHolding(ConfigFilePath(), section, key);
    return file.empty() ? defaultValue : platform::ReadProfileInt(file, section, key, defaultValue);
}

void IniWriteString(const std::string& section, const std::string& key, const std::string& value) {
    platform::WriteProfileString(ConfigFilePath(), section, key, value);
}

void IniWriteInteger(const std::string& section, const std::string& key, int value) {
    platform::WriteProfileInt(ConfigFilePath(), section, key, value);
}

bool IsLogEnabled() {
    return settings::kEnableLogForLog.Read() != 0;
}

bool IsDelLocVocFile() {
    // Only positive values count, so 0 or -1 both read as false.
    return settings::kDelLocVocFile.Read() > 0;
}

}  // namespace core
