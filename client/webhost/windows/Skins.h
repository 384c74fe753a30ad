// The skins: one Qt style sheet per skin name.
#pragma once

#include <QString>

#include <string>

namespace webhost {

// The style sheet of a skin; the default skin's for an unknown name.
QString SkinStyleSheet(const std::string& name);
bool IsKnownSkin(const std::string& name);

}  // namespace webhost
