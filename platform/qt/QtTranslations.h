// Qt's own texts (standard buttons, edit menus, the browser's context menu) in
// the interface's language, which is Chinese whatever the desktop's locale.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QCoreApplication;

namespace platform {

// Qt's catalogues for the interface: its widgets and its browser engine.
inline const std::vector<std::string> kQtCatalogues = {"qtbase", "qtwebengine"};

// Installs each catalogue for the locale ("zh_CN") from the folder (Qt's
// translations folder when empty) on the application; the translators live as
// long as it does. Returns the file names of the catalogues that could not be
// loaded; their texts stay in English.
std::vector<std::string> InstallQtTranslations(QCoreApplication& app, const QString& locale,
                                               const QString& folder = {});

}  // namespace platform
