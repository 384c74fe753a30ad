#include "client/callwindows/windows/TfmWarn.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "client/callwindows/windows/CallPictures.h"
#include "client/core/TxtLog.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtPeriodicTimer.h"
#include "platform/qt/QtText.h"
#include "platform/windows/AccessibleWidgets.h"

namespace callwindows {

using core::LogMsg;
using core::LogWarn;

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const QString& style,
                 Qt::Alignment align = Qt::AlignHCenter | Qt::AlignVCenter) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(style);
    label->setAlignment(align);
    // Long texts never widen the window: they are cut to the label.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// One line, cut with an ellipsis where it does not fit; the whole text in the tip.
void SetLine(QLabel* label, const std::string& text) {
    const QString full = platform::ToQString(text);
    const int width = std::max(label->width(), 20);
    label->setText(QFontMetrics(label->font()).elidedText(full, Qt::ElideRight, width));
    label->setToolTip(label->text() == full ? QString() : full);
}

// The screen the agent works on: the main window's, else the primary one.
QScreen* AgentScreen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fmContainer") && w->isVisible() && w->screen())
            return w->screen();
    return QGuiApplication::primaryScreen();
}

bool OpenWithDesktop(const std::string& address) {
    const QUrl url(platform::ToQString(address), QUrl::TolerantMode);
    if (!url.isValid()) {
        LogWarn("notification window: the web link \"" + address +
                "\" is not an address: " + url.errorString().toStdString());
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        LogWarn("notification window: the web link \"" + address + "\" could not be opened");
        return false;
    }
    return true;
}

}  // namespace

TfmWarn::TfmWarn(platform::MessageLoop& loop, std::function<void(platform::Message&)> onTrdMsg,
                 const platform::Clock* clock, std::unique_ptr<platform::PeriodicTimer> timer,
                 QWidget* parent)
    // A title and a close button only, where the window manager follows the hints.
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      opener_(OpenWithDesktop) {
    setObjectName("fmWarn");
    setWindowTitle("Tallisk");
    setWindowIcon(callpictures::WarnIcon());
    setAttribute(Qt::WA_ShowWithoutActivating);
    // An alert: screen readers speak its name when it shows or the name changes, while the
    // focus stays where the agent works.
    platform::SetAccessibleRole(this, QAccessible::AlertMessage);
    setFixedSize(WarnPresenter::kClientWidth, WarnPresenter::kClientHeight);
    setAutoFillBackground(true);
    setMouseTracking(true);

    lbState = NewLabel(this, "lbState", "color: navy;", Qt::AlignLeft | Qt::AlignVCenter);
    lbTimer = NewLabel(this, "lbTimer",
                       "color: lime; background: black; font-family: Arial; padding: 0 3px;",
                       Qt::AlignCenter);
    lbTimer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    lbTimer->setFixedWidth(QFontMetrics(lbTimer->font()).horizontalAdvance("00:00:000") + 6);
    lbCallerID = NewLabel(this, "lbCallerID", "color: red; font-family: Arial; font-size: 19px;");
    lbArea = NewLabel(this, "lbArea", "color: navy;");
    lbName = NewLabel(this, "lbName", "color: navy;");
    lbCompany = NewLabel(this, "lbCompany", "color: grey;");
    lbCompany->setWordWrap(true);
    lbCompany->setFixedHeight(2 * QFontMetrics(lbCompany->font()).lineSpacing());
    lbWeb = NewLabel(this, "lbWeb", "color: blue; text-decoration: underline;");
    lbWeb->setCursor(Qt::PointingHandCursor);
    lbWeb->setMouseTracking(true);
    lbWeb->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(lbState, 1);
    top->addWidget(lbArea, 2);
    top->addWidget(lbTimer);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(1);
    layout->addLayout(top);
    layout->addWidget(lbCallerID);
    layout->addWidget(lbName);
    layout->addWidget(lbCompany);
    layout->addWidget(lbWeb);
    layout->addStretch(1);

    WarnPresenter::Geometry geometry;
    geometry.workArea = [] {
        QScreen* s = AgentScreen();
        const QRect r = s ? s->availableGeometry() : QRect();
        return TScreenRect{r.left(), r.top(), r.width(), r.height()};
    };
    geometry.windowSize = [this] {
        // The frame is known once the window has been shown.
        const QSize outer = size() + frameExtra_;
        return std::pair<int, int>{outer.width(), outer.height()};
    };
    if (!timer)
        timer = std::make_unique<platform::QtPeriodicTimer>();
    presenter_ =
        std::make_unique<WarnPresenter>(loop, clock ? *clock : platform::ProcessClock(),
                                        std::move(timer), std::move(geometry), std::move(onTrdMsg));
    presenter_->OnChanged = [this] { Render(); };
    Render();
}

TfmWarn::~TfmWarn() {
    if (presenter_)
        presenter_->OnChanged = nullptr;
}

void TfmWarn::Render() {
    layout()->activate();  // the labels' widths decide where texts are cut
    const WarnPresenter::Texts& t = presenter_->texts();
    SetLine(lbState, t.state);
    SetLine(lbCallerID, t.callerId);
    SetLine(lbArea, t.area);
    SetLine(lbName, t.name);
    lbTimer->setText(platform::ToQString(t.timer));
    lbCompany->setText(platform::ToQString(t.company));
    SetLine(lbWeb, t.webCaption);
    lbWeb->setToolTip(platform::ToQString(t.webHint));
    lbWeb->setStyleSheet(presenter_->webHot() ? "color: red; text-decoration: underline;"
                                              : "color: blue; text-decoration: underline;");
    if (presenter_->announcements() != announced_) {
        announced_ = presenter_->announcements();
        const std::string& text = presenter_->announcement();
        setAccessibleName(platform::ToQString(text));
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    // Hidden means unmapped: a window moved out of sight is pulled back by window managers.
    if (presenter_->visible() && pos() != QPoint(presenter_->left(), presenter_->top()))
        move(presenter_->left(), presenter_->top());
    if (presenter_->visible() != isVisible()) {
        // Cleared only when showing: clearing it maps the window, hidden or not.
        if (presenter_->visible() && (windowState() & Qt::WindowMinimized))
            setWindowState(windowState() & ~Qt::WindowMinimized);
        setVisible(presenter_->visible());
        UpdateFrameExtra();
    }
}

void TfmWarn::UpdateFrameExtra() {
    if (!isVisible())
        return;
    const QSize extra = frameGeometry().size() - size();
    if (extra != frameExtra_) {
        frameExtra_ = extra;
        presenter_->Replace();  // the corner is the frame's corner
    }
}

void TfmWarn::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    UpdateFrameExtra();
}

void TfmWarn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateFrameExtra();
}

void TfmWarn::OpenWeb() {
    const std::string address = presenter_->ClickWeb();
    LogMsg("notification window: opening " + address);
    // No browser (or no address): the agent is told rather than left clicking.
    if (opener_ && !opener_(address))
        platform::ShowMessageBox("无法打开网页链接 " + address);
}

void TfmWarn::closeEvent(QCloseEvent* event) {
    // Closing only hides: the next call brings the window back.
    event->ignore();
    presenter_->CloseByUser();
}

void TfmWarn::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimised by the window manager: put away for this call, as closing does. Left minimised
    // it has no taskbar entry to come back from, and the next call would show it minimised.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        presenter_->CloseByUser();
}

void TfmWarn::mouseMoveEvent(QMouseEvent* event) {
    presenter_->MouseOverWeb(false);
    QWidget::mouseMoveEvent(event);
}

bool TfmWarn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbWeb) {
        switch (event->type()) {
            case QEvent::Enter:
            case QEvent::MouseMove:
                presenter_->MouseOverWeb(true);
                break;
            case QEvent::Leave:
                presenter_->MouseOverWeb(false);
                break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    OpenWeb();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace callwindows
