// The system-wide settings an administrator deploys once per machine:
// "quorvel/RodiZerad.ini" in each folder of XDG_CONFIG_DIRS (default /etc/xdg).
// They fill a key the user's file lacks; the client never writes them.
#pragma once

#include <string>
#include <vector>

namespace core {

inline constexpr const char* kSystemConfigFile = "quorvel/RodiZerad.ini";

// The system files to consult, the most important first (absolute folders only).
std::vector<std::string> SystemConfigFiles();

// The first file of the user's and then the system files that holds the key; empty when none.
std::string ConfigFileHolding(const std::string& userFile, const std::string& section,
                              const std::string& key);

}  // namespace core
