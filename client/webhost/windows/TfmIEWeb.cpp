#include "client/webhost/windows/TfmIEWeb.h"

#include <QCloseEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "client/webhost/windows/WebEngineBrowser.h"

namespace webhost {

TfmIEWeb::TfmIEWeb(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("fmIEWeb"));
    setWindowTitle(QStringLiteral("播放通话录音"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = new WebEngineBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    layout->addWidget(WebBrowser1);
    resize(406, 175);
    move(423, 256);
}

void TfmIEWeb::PlayVoc(const std::string& playerUrl) {
    show();
    raise();
    WebBrowser1->LoadUrl(playerUrl);
}

void TfmIEWeb::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

}  // namespace webhost
