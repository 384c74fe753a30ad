// The version-information document at "/verinfo/QuorvelVerInfo/", built from settings.
#pragma once

#include <string>

#include "tools/demo-service/src/DemoDatabase.h"

namespace demo {

inline constexpr char kVersionPath[] = "/verinfo/QuorvelVerInfo/";

// Settings (DemoDatabase::setting) that shape the document.
inline constexpr char kSettingOfferedVersions[] = "OfferedVersions";  // JSON [{"Ver","Path"}]
inline constexpr char kSettingRealHostIP[] = "RealHostIP";            // empty: this service's host
inline constexpr char kSettingRealHostPort[] = "RealHostPort";        // empty: this service's port
inline constexpr char kSettingVersionState[] = "VersionState";        // default 1000
// "1": the pop-up page finishes its call by itself (plays the recording, then work finished).
inline constexpr char kSettingPopupAutopilot[] = "PopupAutopilot";
// "0": the pop-up page keeps only the current call's event rows (default "1": all of them).
inline constexpr char kSettingPopupKeepEvents[] = "PopupKeepEvents";
// "spaced": M=1001 is answered as indented JSON with a space after each colon (default "compact").
inline constexpr char kSettingCallerInfoJson[] = "CallerInfoJson";

// Checks a value for kSettingOfferedVersions: an array of objects with string members
// "Ver" and "Path". Returns an error text, empty when it is fine.
std::string CheckOfferedVersions(const std::string& json);

// Checks any setting's value; an error text, empty when it is fine or the key is free-form.
std::string CheckSetting(const std::string& key, const std::string& value);

std::string BuildVersionDocument(DemoDatabase& db, const std::string& selfHost, int selfPort);

}  // namespace demo
