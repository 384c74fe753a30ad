// The version document: parsed, tested for a newer version against a fixed
// installed version, and turned into the upgrader's arguments. A number read
// from it is the number the document holds.
#include <nlohmann/json.hpp>

#include "client/shell/login/VersionCheck.h"
#include "fuzz/FuzzInput.h"

using shell::HasNewerVersion;
using shell::ParseVersionDocument;
using shell::ParseVersionText;
using shell::TUpgradeItem;
using shell::TVersionDocument;
using shell::UpgraderArguments;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzzsupport::AsText(data, size));
    const TVersionDocument doc = ParseVersionDocument(text);
    HasNewerVersion(doc, "/opt/quorvel/", [](const std::string&) {
        return platform::TFileVersion{1, 0, 0, 0};
    });
    for (const TUpgradeItem& item : doc.RodiZeradUpgradeInfo)
        ParseVersionText(item.Ver);
    UpgraderArguments("/opt/quorvel/quorvel", text);

    const auto json = nlohmann::json::parse(text, nullptr, false);
    // Numbers compare as text: the library's own comparison wraps large unsigned numbers.
    fuzzsupport::Check(doc.State == 0 || json.at("State").dump() == std::to_string(doc.State),
                       "State is the document's number");
    fuzzsupport::Check(doc.urlRealHostPort == 0 ||
                           json.at("urlRealHostPort").dump() == std::to_string(doc.urlRealHostPort),
                       "urlRealHostPort is the document's number");
    return 0;
}
