// The version document, the newer-version test and the upgrader's command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/FileVersion.h"

namespace shell {

// The upgrader, in the program folder.
inline constexpr char kUpgraderFileName[] = "DODivazev";

struct TUpgradeItem {
    std::string Ver;
    std::string Path;
};

struct TVersionDocument {
    int State = 0;  // 0 when the text is no JSON object or State is unreadable
    std::string urlRealHostIP;
    int urlRealHostPort = 0;
    std::vector<TUpgradeItem> RodiZeradUpgradeInfo;
};

// Parses the document. Logs "版本信息返回错误" when the text is no JSON object
// or State cannot be read as an integer (State is then 0).
TVersionDocument ParseVersionDocument(const std::string& text);

// "a.b.c.d" read the way the version server writes it: a part counts only when
// a "." follows it, except the build after the third "."; a part that is no
// decimal number in range reads 0. "2.1.5" -> 2.1.0.0, "2.1" -> 2.0.0.0, "7" -> 0.0.0.0.
platform::TFileVersion ParseVersionText(const std::string& text);

// Whether the path stays inside the program folder (relative, no ".." part).
bool IsPathInsideProgramFolder(const std::string& path);

using FileVersionReader = std::function<platform::TFileVersion(const std::string& path)>;

// The newer-version test: the first element whose offered version is greater
// than the installed file's (programFolder + Path) ends it. Elements whose path
// leaves the program folder are logged and skipped.
bool HasNewerVersion(const TVersionDocument& doc, const std::string& programFolder,
                     const FileVersionReader& readVersion);

// The upgrader's two arguments: the running program's full path, and the
// document with every double quote replaced by the character 0x05.
std::vector<std::string> UpgraderArguments(const std::string& programPath,
                                           const std::string& document);

}  // namespace shell
