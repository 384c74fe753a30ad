/*
 * A topmost tool window announcing a new version. ShowDocument stores the document, places the
 * window at the bottom right of the primary screen's work area and shows it. The frame size is
 * known only after the window manager frames the window, so moveEvent places it again whenever the
 * frame differs from the size last used. The upgrade button hands the stored document to
 * OnUpgrade, if one is set.
 */
#include "client/shell/windows/TfmNewVer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace shell {

TfmNewVer::TfmNewVer(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("fmNewVer");
    setWindowTitle("版本升级提示");
    setFixedSize(279, 114);
    auto* found = new QLabel("发现新版本！", this);
    found->setObjectName("lbFound");
    found->setStyleSheet("font-weight: bold; color: #c0392b;");
    auto* advice = new QLabel("请结束当前工作，升级新版本。", this);
    auto* button = new QPushButton("升级新版本", this);
    button->setObjectName("btnUpgrade");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(found);
    layout->addWidget(advice);
    layout->addWidget(button, 0, Qt::AlignRight);
    // The standard cancel key, Escape, closes the window.
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);
    connect(button, &QPushButton::clicked, this, [this] {
        if (OnUpgrade)
            OnUpgrade(document_);
    });
}

void TfmNewVer::ShowDocument(const std::string& document) {
    document_ = document;
    PlaceAtBottomRight();
    show();
    raise();
}

void TfmNewVer::PlaceAtBottomRight() {
    // The frame's corner in the work area's corner; the frame is known once the window manager
    // has framed the window, so this runs again when it tells.
    placedFrame_ = frameGeometry().size();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // QRect's right and bottom are inclusive, hence the +1. For example, an area spanning x
        // 0..1919 and a frame 281 wide give x = 1920 - 281 = 1639.
        move(area.right() + 1 - placedFrame_.width(), area.bottom() + 1 - placedFrame_.height());
    }
}

void TfmNewVer::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The comparison with the stored size ends the cycle: the move made here raises another
    // moveEvent, and that event sees an unchanged frame.
    if (isVisible() && frameGeometry().size() != placedFrame_)
        PlaceAtBottomRight();
}

}  // namespace shell
