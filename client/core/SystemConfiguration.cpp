/*
 * Finds which INI file holds a key: first the user's file, then a system file under each absolute
 * folder of XDG_CONFIG_DIRS, or /etc/xdg when that variable is unset.
 */
#include "client/core/SystemConfiguration.h"

#include <cstdlib>

#include "platform/ProfileFile.h"

namespace core {

std::vector<std::string> SystemConfigFiles() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    std::vector<std::string> files;
    std::size_t start = 0;
    // The <= lets a trailing colon yield a last, empty entry that the emptiness test drops; for
    // "/a::b" only /a/ survives, because the empty entry is skipped and b is relative.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') {  // relative entries are ignored
            if (folder.back() != '/')
                folder += '/';
            files.push_back(folder + kSystemConfigFile);
        }
        start = end + 1;
    }
    return files;
}

namespace {

// A value never has a line break, so this default tells a missing key.
constexpr const char* kMissing = "\n";

bool HoldsKey(const std::string& file, const std::string& section, const std::string& key) {
    // A key that is present, even with an empty value, reads back as something other than the
    // newline default.
    return platform::ReadProfileString(file, section, key, kMissing) != kMissing;
}

}  // namespace

std::string ConfigFileHolding(const std::string& userFile, const std::string& section,
                              const std::string& key) {
    if (HoldsKey(userFile, section, key))
        return userFile;
    for (const std::string& file : SystemConfigFiles())
        if (HoldsKey(file, section, key))
            return file;
    return {};
}

}  // namespace core
