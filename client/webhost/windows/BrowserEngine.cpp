#include "client/webhost/windows/BrowserEngine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include "client/shell/TxtLog.h"
#include "client/webhost/FileSchemeListing.h"
#include "client/webhost/windows/TFileScheme.h"

namespace webhost {

void PrepareBrowserEngine(RendererModel model) {
    QWebEngineUrlScheme scheme(kFileSchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);

    // The pop-ups all show pages of one site: one renderer process serves them all.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (model == RendererModel::PerSite && !flags.contains("--process-per-site"))
        flags += flags.isEmpty() ? "--process-per-site" : " --process-per-site";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString BrowserCacheFolder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.cache";
    return base + "/quorvel/cache";
}

QWebEngineProfile* SharedProfile() {
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QStringLiteral("quorvel"), QCoreApplication::instance());
        QDir().mkpath(BrowserCacheFolder());
        p->setCachePath(BrowserCacheFolder());
        p->setPersistentStoragePath(BrowserCacheFolder() + "/storage");
        p->installUrlSchemeHandler(kFileSchemeName, new TFileScheme(p));
        LogRun("浏览器缓存目录: " + BrowserCacheFolder().toStdString());
        return p;
    }();
    return profile;
}

}  // namespace webhost
