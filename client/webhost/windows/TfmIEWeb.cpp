/*
 * Builds the recording-playback tool window: a margin-free layout holding one WebEngineBrowser, a
 * window icon painted at runtime, and a Cancel-key shortcut. PlayVoc shows and raises the window
 * before it loads the given address. closeEvent ignores the close and hides the window instead, so
 * the same window object and its browser are reused for each later recording.
 */
#include "client/webhost/windows/TfmIEWeb.h"

#include <QCloseEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>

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
    // Every call plays another recording here: no page is kept for going back. The entry of a
    // load may be committed after its load end is reported, so both prune the history.
    const auto forgetEarlierPages = [this] { WebBrowser1->page()->history()->clear(); };
    connect(WebBrowser1->page(), &QWebEnginePage::loadFinished, this, forgetEarlierPages);
    connect(WebBrowser1->page(), &QWebEnginePage::urlChanged, this, forgetEarlierPages);
    resize(406, 175);
    // The icon is drawn, not loaded from a file: a blue disc inset by half a pixel so its
    // antialiased edge stays inside the 16x16 pixmap, with a white triangle on top.
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(32, 120, 200));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(12, 8), QPointF(6, 12)}));
    // Painting is ended before the pixmap is handed to QIcon.
    painter.end();
    setWindowIcon(QIcon(icon));
    move(423, 256);
    // The shortcut's close goes through closeEvent below, so the Cancel key hides the window
    // rather than destroying it.
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);
}

void TfmIEWeb::PlayVoc(const std::string& playerUrl) {
    // The window is shown and raised before the load starts, so a hidden window comes back on top
    // even if the page then fails.
    show();
    raise();
    WebBrowser1->LoadUrl(playerUrl);
}

void TfmIEWeb::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the widget and its loaded browser alive, so whoever holds this
    // window can show it again through PlayVoc.
    event->ignore();
    hide();
}

}  // namespace webhost
