/*
 * Creates and installs one translator per catalogue in kQtCatalogues for the locale, from the
 * given folder or Qt's translations path. It returns the path of each catalogue that could not be
 * loaded or installed.
 */
#include "platform/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

std::vector<std::string> InstallQtTranslations(QCoreApplication& app, const QString& locale,
                                               const QString& folder) {
    const QString dir =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    std::vector<std::string> missing;
    for (const std::string& catalogue : kQtCatalogues) {
        // For example, catalogue "qtbase" with locale "zh_CN" gives "qtbase_zh_CN", and load adds
        // the .qm suffix itself.
        const QString file = QString::fromStdString(catalogue) + '_' + locale;
        auto* translator = new QTranslator(&app);
        if (translator->load(file, dir) && QCoreApplication::installTranslator(translator))
            continue;
        // A translator that failed is deleted rather than left behind as a child of the
        // application.
        delete translator;
        missing.push_back((dir + '/' + file + ".qm").toStdString());
    }
    return missing;
}

}  // namespace platform
