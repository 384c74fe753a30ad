#include "client/webhost/windows/WebEngineBrowser.h"

#include <QPointer>
#include <QUrl>

#include "client/shell/TxtLog.h"
#include "client/webhost/windows/BrowserEngine.h"

namespace webhost {

BridgePage::BridgePage(QWebEngineProfile* profile, IPopupBrowser& owner, QObject* parent)
    : QWebEnginePage(profile, parent), owner_(owner) {}

bool BridgePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    // The engine percent-encodes the command's JSON; the parser decodes it once.
    const std::string text = url.toEncoded().toStdString();
    if (const auto handler = owner_.OnBeforeNavigate; handler && handler(text))
        return false;
    if (isMainFrame)
        if (const auto leaving = owner_.OnMainFrameNavigation)
            leaving(text);
    return true;
}

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : QWebEngineView(parent) {
    page_ = new BridgePage(SharedProfile(), *this, this);
    setPage(page_);
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) {
        if (const auto handler = OnLoadEnd)
            handler();
    });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                LogWarn("页面进程结束 状态:" + std::to_string(static_cast<int>(status)) +
                        " 代码:" + std::to_string(code));
                // Reload once the engine has finished with the dead process.
                QPointer<WebEngineBrowser> self(this);
                QMetaObject::invokeMethod(
                    this,
                    [self] {
                        if (self && self->OnRendererGone)
                            self->OnRendererGone();
                    },
                    Qt::QueuedConnection);
            });
}

void WebEngineBrowser::LoadUrl(const std::string& url) {
    page_->load(QUrl(QString::fromStdString(url)));
}

void WebEngineBrowser::RunScript(const std::string& script) {
    page_->runJavaScript(QString::fromStdString(script));
}

}  // namespace webhost
