/*
 * Connects Qt WebEngine to the pop-up bridge. BridgePage checks every navigation: it offers the
 * URL first to the owner's OnBeforeNavigate, then stops telephone links and external schemes
 * opened without a click, and reports main-frame moves. WebEngineBrowser creates that page on the
 * shared profile and turns engine signals into IPopupBrowser callbacks: OnLoadEnd after each load,
 * and OnRendererGone, queued, after a renderer dies. Certificate errors are settled against the
 * configured CA file. A refusal is kept in refusal_ and, when the load then fails, the page is
 * replaced with an escaped message.
 */
#include "client/webhost/windows/WebEngineBrowser.h"

#include <QPointer>
#include <QSslCertificate>
#include <QUrl>
#include <QWebEngineSettings>

#include "client/core/TxtLog.h"
#include "client/service/CertificateChainCheck.h"
#include "client/service/TlsOptions.h"
#include "client/webhost/DialLink.h"
#include "client/webhost/windows/BrowserEngine.h"
#include "platform/qt/QtText.h"

using core::LogError;
using core::LogRun;
using core::LogWarn;
using service::ChainTrustedByCaBundle;
using service::kCertificateRefused;
using service::ReadCaBundle;
using service::ServiceTlsOptions;

namespace webhost {
namespace {

// Schemes the engine shows itself; any other goes to the system's handler.
bool EngineScheme(const QString& scheme) {
    // Schemes are matched case-insensitively, so HTTPS or DCEF also count. The tests load
    // data-folder files through "dcef".
    static const QStringList schemes = {"http", "https", "dcef", "about",     "data",
                                        "blob", "file",  "qrc",  "filesystem"};
    return schemes.contains(scheme, Qt::CaseInsensitive);
}

}  // namespace

BridgePage::BridgePage(QWebEngineProfile* profile, IPopupBrowser& owner, QObject* parent)
    : QWebEnginePage(profile, parent), owner_(owner) {
    // Telephone links reach acceptNavigationRequest also when a script follows them.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
}

bool BridgePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The engine percent-encodes the command's JSON; the parser decodes it once.
    const std::string text = url.toEncoded().toStdString();
    // The handler is copied before it is called, so the call still works if the handler clears or
    // replaces OnBeforeNavigate. A true result means the URL was consumed, and returning false
    // keeps the current page.
    if (const auto handler = owner_.OnBeforeNavigate; handler && handler(text))
        return false;
    // A telephone link the handler did not take is dropped here and never passed on to the system.
    if (DialLinkNumber(text)) {
        LogWarn("电话链接没有拨号盘处理，不交给系统: " + text);
        return false;
    }
    // A link the user clicked may still open an external scheme through the system. One opened by
    // a script or a redirect is refused.
    if (!EngineScheme(url.scheme()) && type != NavigationTypeLinkClicked) {
        LogWarn("页面脚本打开的外部链接被拒绝: " + text);
        return false;
    }
    // Only main-frame navigations are reported as leaving the page; loads inside frames are not.
    if (isMainFrame)
        if (const auto leaving = owner_.OnMainFrameNavigation)
            leaving(text);
    return true;
}

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : QWebEngineView(parent) {
    page_ = new BridgePage(SharedProfile(), *this, this);
    setPage(page_);
    connect(page_, &QWebEnginePage::certificateError, this,
            [this](const QWebEngineCertificateError& error) { OnCertificateError(error); });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // A failed load that follows a certificate refusal shows the refusal in place of the
        // engine's error page. A failure without a stored refusal still reaches OnLoadEnd.
        if (!ok && !refusal_.empty()) {
            ShowRefusal();  // the page never loaded: nothing for its handlers
            return;
        }
        if (const auto handler = OnLoadEnd)
            handler();
    });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                // A normal termination is not a crash, so it is neither logged nor reported.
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

void WebEngineBrowser::OnCertificateError(const QWebEngineCertificateError& error) {
    const std::string host = error.url().host().toStdString();
    const std::string engineReason = error.description().toStdString();
    std::string reason = engineReason;
    const std::string caFile = ServiceTlsOptions().caFile;
    // An error can be overridden only if the engine allows it, and only when a CA file is set;
    // otherwise the engine's own reason stands.
    if (!caFile.empty() && error.isOverridable()) {
        std::vector<std::string> chain;
        // The chain is passed to the check as a list of DER byte strings.
        for (const QSslCertificate& cert : error.certificateChain()) {
            const QByteArray der = cert.toDer();
            chain.emplace_back(der.constData(), static_cast<std::size_t>(der.size()));
        }
        std::string caError;
        const std::string caPem = ReadCaBundle(caFile, caError);
        std::string ownReason;
        if (!caPem.empty() && ChainTrustedByCaBundle(chain, host, caPem, ownReason)) {
            LogRun("页面证书由 CAFile 验证通过: " + host);
            // error is const here, so the accept goes through a non-const copy.
            auto accepted = error;
            accepted.acceptCertificate();
            return;
        }
        // If the CA file cannot be read, the text reads "<engine reason> (CAFile: <read error>)".
        // If the bundle does not vouch for the chain, it carries the check's own reason instead.
        reason = engineReason + " (CAFile: " + (caPem.empty() ? caError : ownReason) + ")";
    }
    // The refusal is kept until the failed load shows it; a second error before then overwrites
    // it.
    refusal_ = std::string(kCertificateRefused) + " " + host + ": " + reason;
    LogError(refusal_ + " [" + error.url().toString().toStdString() + "]");
    auto refused = error;
    refused.rejectCertificate();
}

void WebEngineBrowser::ShowRefusal() {
    // exchange empties refusal_, so the next load starts without a refusal. Escaping keeps host or
    // reason text from being read as markup.
    const QString text = platform::ToQString(std::exchange(refusal_, {})).toHtmlEscaped();
    // refusal_ is already empty at this point, so this page's own load end takes the ordinary path
    // in the loadFinished handler.
    page_->setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                                  "<body><p style=\"color:#a00\">%1</p></body></html>")
                       .arg(text));
}

void WebEngineBrowser::LoadUrl(const std::string& url) {
    page_->load(QUrl(platform::ToQString(url)));
}

void WebEngineBrowser::RunScript(const std::string& script) {
    // The script runs without a callback, so its result is discarded.
    page_->runJavaScript(platform::ToQString(script));
}

}  // namespace webhost
