/*
 * Parses the version server's JSON answer, reads dotted version text and decides whether any
 * offered file is newer than the installed one. ParseVersionDocument fills a TVersionDocument.
 * HasNewerVersion walks its items and drops any whose Path leaves the program folder. For each
 * remaining item it compares ParseVersionText(Ver) with the version that the caller's reader
 * returns for programFolder + Path. UpgraderArguments builds the two arguments passed to the
 * upgrader.
 */
#include "client/shell/login/VersionCheck.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "client/core/TxtLog.h"
#include "client/shell/login/JsonMembers.h"
#include "platform/Text.h"

namespace shell {

using core::LogError;
using core::LogWarn;

TVersionDocument ParseVersionDocument(const std::string& text) {
    TVersionDocument doc;
    // With exceptions turned off, bad text gives a discarded value instead of throwing, and
    // is_object() is false for it, so the error branch below handles it.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !ReadInt(json, "State", doc.State)) {
        LogError("版本信息返回错误");
        // State is set to 0 here so that callers see 0 whatever ReadInt left in it.
        doc.State = 0;
        return doc;
    }
    ReadString(json, "urlRealHostIP", doc.urlRealHostIP);
    ReadInt(json, "urlRealHostPort", doc.urlRealHostPort);
    const auto info = json.find("RodiZeradUpgradeInfo");
    if (info != json.end() && info->is_array()) {
        for (const auto& element : *info) {
            if (!element.is_object())
                continue;
            TUpgradeItem item;
            ReadString(element, "Ver", item.Ver);
            ReadString(element, "Path", item.Path);
            doc.RodiZeradUpgradeInfo.push_back(std::move(item));
        }
    }
    return doc;
}

platform::TFileVersion ParseVersionText(const std::string& text) {
    platform::TFileVersion v;
    // Each loop pass takes the text before the next '.' and stops early when no dot is left. For
    // "2.1.5": major=2, minor=1, then "5" has no dot, so release and build stay 0.
    int* const parts[] = {&v.major, &v.minor, &v.release};
    std::string rest = text;
    for (int* part : parts) {
        const auto dot = rest.find('.');
        if (dot == std::string::npos)
            return v;
        *part = platform::StrToIntDef(rest.substr(0, dot), 0);
        rest = rest.substr(dot + 1);
    }
    // The build is everything after the third dot.
    v.build = platform::StrToIntDef(rest, 0);
    return v;
}

bool IsPathInsideProgramFolder(const std::string& path) {
    // Empty paths, paths starting with '/' and paths with an embedded NUL are refused before any
    // segment is checked.
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The loop runs while start <= size, so the last segment after the final separator is also
    // checked. For "a/../b" the segments are "a", "..", "b", and the check stops at "..". The
    // separators are both '/' and '\\'.
    while (start <= path.size()) {
        const auto end = std::min(path.find_first_of("/\\", start), path.size());
        // The match is only for a segment that is exactly "..", so "..x" or "..." passes.
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool HasNewerVersion(const TVersionDocument& doc, const std::string& programFolder,
                     const FileVersionReader& readVersion) {
    for (const auto& item : doc.RodiZeradUpgradeInfo) {
        if (!IsPathInsideProgramFolder(item.Path)) {
            // The logged path is cut to 200 characters.
            LogWarn("版本信息的文件路径不在程序目录内,已忽略: " + item.Path.substr(0, 200));
            continue;
        }
        // The first item offering a greater version returns at once; later items are not read.
        if (ParseVersionText(item.Ver) > readVersion(programFolder + item.Path))
            return true;
    }
    return false;
}

std::vector<std::string> UpgraderArguments(const std::string& programPath,
                                           const std::string& document) {
    std::string doc = document;
    // Every double quote in the copy becomes byte 0x05.
    std::replace(doc.begin(), doc.end(), '"', '\x05');
    return {programPath, doc};
}

}  // namespace shell
