// An embedded browser on Qt WebEngine: the page catches every navigation for the page bridge,
// scripts run in the main frame, and a dead renderer is reported. Telephone links are never
// handed to the system, and a script may not open another external scheme.
#pragma once

#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "client/webhost/IPopupBrowser.h"

namespace webhost {

class BridgePage : public QWebEnginePage {
    Q_OBJECT
  public:
    BridgePage(QWebEngineProfile* profile, IPopupBrowser& owner, QObject* parent);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

  private:
    IPopupBrowser& owner_;
};

// The view with its page. Owned by its parent widget; the handlers may free the pop-up that
// holds it, so it goes with deleteLater.
class WebEngineBrowser : public QWebEngineView, public IPopupBrowser {
    Q_OBJECT
  public:
    explicit WebEngineBrowser(QWidget* parent = nullptr);
    void LoadUrl(const std::string& url) override;
    void RunScript(const std::string& script) override;
    BridgePage* Bridge() const { return page_; }

  private:
    // Accepts a certificate the engine refused only when our check against CAFile passes;
    // otherwise the load fails and the page shows why.
    void OnCertificateError(const QWebEngineCertificateError& error);
    void ShowRefusal();

    BridgePage* page_;
    std::string refusal_;  // why the last certificate was refused, until shown
};

}  // namespace webhost
