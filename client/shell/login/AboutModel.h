// What the about window shows and where its links lead.
#pragma once

#include <string>

#include "platform/FileVersion.h"

namespace shell {

// The service's web site behind "进入帐户中心" and the bottom link.
inline constexpr char kAccountCentreUrl[] = "http://127.0.0.1:8081/Modules/About.aspx";

struct TAboutModel {
    std::string Version;  // after "Ver": "major.minor.release.build"
    std::string EnterpriseName;
    std::string AppName;
    std::string AppUrl;  // LoginUrl of the first application
    std::string SalesName;
    std::string SalesUrl;  // the provider link's hint and address
    std::string AccountCentreUrl = kAccountCentreUrl;
};

// The version from the program file, the rest from the sign-in context.
TAboutModel BuildAboutModel(const platform::TFileVersion& programVersion);

}  // namespace shell
