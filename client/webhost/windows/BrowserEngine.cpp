/*
 * Prepares the web engine around the QApplication. Before it exists, the file scheme is registered
 * and the engine's flag string is assembled from the environment. After it exists, software or
 * OpenGL compositing is chosen from the OpenGL renderer's name. SharedProfile then hands out one
 * lazily created profile, which caches under the user's cache folder and serves the file scheme
 * through TFileScheme. Calls must come in this order: PrepareBrowserEngine before the
 * QApplication, ChooseBrowserCompositing after it but before any browser, and SharedProfile only
 * once the application instance exists.
 */
#include "client/webhost/windows/BrowserEngine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include "client/core/TxtLog.h"
#include "client/webhost/BrowserProxy.h"
#include "client/webhost/FileSchemeListing.h"
#include "client/webhost/windows/TFileScheme.h"

using core::LogRun;

namespace webhost {

void PrepareBrowserEngine(RendererModel model) {
    // Qt accepts custom schemes only if they are registered before the application object is
    // constructed. Host syntax lets addresses of this scheme carry a host part.
    QWebEngineUrlScheme scheme(kFileSchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);

    // The pop-ups all show pages of one site: one renderer process serves them all.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Flags are joined with single spaces. With no flags set, PerSite gives "--process-per-site";
    // with "--disable-gpu" already set, it gives "--disable-gpu --process-per-site". A flag that
    // is already present is not added again.
    if (model == RendererModel::PerSite && !flags.contains("--process-per-site"))
        flags += flags.isEmpty() ? "--process-per-site" : " --process-per-site";
    // The proxy environment, unless the user gave the engine a proxy of their own.
    if (!flags.contains("--proxy-server") && !flags.contains("--no-proxy-server")) {
        // BrowserProxyFlags reads the environment through the lambda, and each flag it returns is
        // appended with a space in front unless the string is still empty.
        for (const std::string& flag : BrowserProxyFlags(
                 [](const char* name) { return qEnvironmentVariable(name).toStdString(); }))
            flags += (flags.isEmpty() ? "" : " ") + QByteArray::fromStdString(flag);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The web engine needs shared OpenGL contexts, and this attribute must be set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

namespace {

// The OpenGL renderer's name, or empty when no context can be made.
std::string OpenGlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // Any failure (no surface, no context, or a context that cannot be made current) yields an
    // empty name.
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::string renderer = name != nullptr ? name : "";
    context.doneCurrent();
    return renderer;
}

}  // namespace

void ChooseBrowserCompositing() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        LogRun("浏览器合成: QT_QUICK_BACKEND=" +
               qEnvironmentVariable("QT_QUICK_BACKEND").toStdString());
        return;
    }
    const std::string renderer = OpenGlRenderer();
    // An empty name also counts as software, so a machine with no usable OpenGL at all gets the
    // software renderer too.
    const bool software = renderer.empty() || renderer.find("llvmpipe") != std::string::npos ||
                          renderer.find("softpipe") != std::string::npos ||
                          renderer.find("Software Rasterizer") != std::string::npos;
    if (software) {
        // Takes effect only for Quick windows created after this call, which is why it has to run
        // before the first browser.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        LogRun("浏览器合成: 软件渲染 (OpenGL: " +
               (renderer.empty() ? std::string("无") : renderer) + ")");
    } else {
        LogRun("浏览器合成: OpenGL " + renderer);
    }
}

QString BrowserCacheFolder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.cache";
    return base + "/quorvel/cache";
}

QWebEngineProfile* SharedProfile() {
    // Initialised once. The application instance becomes its parent and deletes it, so this must
    // first run after QApplication exists.
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QStringLiteral("quorvel"), QCoreApplication::instance());
        QDir().mkpath(BrowserCacheFolder());
        p->setCachePath(BrowserCacheFolder());
        p->setPersistentStoragePath(BrowserCacheFolder() + "/storage");
        // The handler is parented to the profile and lives as long as the profile does.
        p->installUrlSchemeHandler(kFileSchemeName, new TFileScheme(p));
        LogRun("浏览器缓存目录: " + BrowserCacheFolder().toStdString());
        return p;
    }();
    return profile;
}

}  // namespace webhost
