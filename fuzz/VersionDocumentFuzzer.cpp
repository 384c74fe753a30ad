// The version document: parsed, tested for a newer version against a fixed
// installed version, and turned into the upgrader's arguments.
#include "client/shell/login/VersionCheck.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzzsupport::AsText(data, size));
    const TVersionDocument doc = ParseVersionDocument(text);
    HasNewerVersion(doc, "/opt/quorvel/", [](const std::string&) {
        return platform::TFileVersion{1, 0, 0, 0};
    });
    for (const TUpgradeItem& item : doc.RodiZeradUpgradeInfo)
        ParseVersionText(item.Ver);
    UpgraderArguments("/opt/quorvel/quorvel", text);
    return 0;
}
