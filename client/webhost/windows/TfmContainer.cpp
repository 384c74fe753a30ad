/*
 * The main window that MainWindowPresenter drives. The constructor builds the title strip, the
 * header, the stacked views (pop-up tabs, or a single page holding the browser and the log), the
 * status bar, the system and skin menus and the tray, and creates the presenter last with this
 * window as its view. The view methods copy the presenter's texts and states into these widgets,
 * while clicks, menu actions, shortcuts and hovers are passed back to presenter_. The object names
 * set here are the skin sheets' selectors, and the presenter is destroyed before the widgets.
 */
#include "client/webhost/windows/TfmContainer.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "client/core/SettingsTable.h"
#include "client/webhost/AppMenus.h"
#include "client/webhost/WindowPlacement.h"
#include "client/webhost/windows/ShrinkingLabel.h"
#include "client/webhost/windows/Skins.h"
#include "client/webhost/windows/StateLightWidget.h"
#include "client/webhost/windows/TfmIEWeb.h"
#include "client/webhost/windows/TfrmPopup.h"
#include "client/webhost/windows/WebEngineBrowser.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtPeriodicTimer.h"
#include "platform/qt/QtText.h"
#include "platform/windows/AccessibleWidgets.h"
#include "platform/windows/ForceForeground.h"

using core::kDefaultSkinName;
using core::TAPPMenu;
using core::TAppSubMenu;

namespace settings = core::settings;

namespace webhost {
namespace {

// The drawn images: logo, window and tray icon, network state icons.
QPixmap LogoPixmap() {
    // Its 74 x 78 size matches imgLogo and the header's height. Qt's arc angles are in sixteenths
    // of a degree, so the arc starts at 200 degrees and sweeps 140.
    QPixmap pixmap(74, 78);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(32, 120, 200));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(7, 9, 60, 60), 12, 12);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(20, 22, 34, 34), 200 * 16, 140 * 16);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(17, 40, 12, 9));
    p.drawEllipse(QRectF(45, 40, 12, 9));
    return pixmap;
}

// Drawn when the program's icon is not installed (a build folder).
QIcon DrawnAppIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(32, 120, 200));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    p.setPen(QPen(Qt::white, 3));
    p.drawArc(QRectF(8, 8, 16, 16), 200 * 16, 140 * 16);
    return QIcon(pixmap);
}

// The icon that the desktop entry names, so the window, the tray and the menu agree.
QIcon AppIcon() {
    // Uses the theme icon named after the desktop entry, or the drawn one when the theme has none.
    return QIcon::fromTheme(QGuiApplication::desktopFileName(), DrawnAppIcon());
}

// Green with a tick when the network is reachable, red with a cross when it is not, both inside a
// 12 px circle.
QPixmap NetIcon(bool reachable) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(reachable ? QColor(40, 170, 60) : QColor(200, 40, 40));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.setPen(QPen(Qt::white, 2));
    if (reachable) {
        p.drawLine(QPointF(5, 8), QPointF(7, 10.5));
        p.drawLine(QPointF(7, 10.5), QPointF(11, 5.5));
    } else {
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    return pixmap;
}

// The tray tip's first line; ShowUploadQueue appends the queue text beneath it.
constexpr const char* kTrayHint = "Quorvel 云呼叫中心坐席";

}  // namespace

TfmContainer::TfmContainer(TMainWindowDeps deps, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("fmContainer"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowIcon(AppIcon());
    // Off while a tray is expected; BuildTray turns it back on when there is no tray.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(1024, 700);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The strip is found by its object name rather than kept in a member, so this name must match
    // the one given in BuildTitleItems.
    BuildTitleItems(central);
    column->addWidget(central->findChild<QWidget*>(QStringLiteral("pnlTitleItems")));
    BuildHeader(central);
    column->addWidget(pnlHeader);
    BuildViews(central);
    column->addWidget(views_, 1);
    setCentralWidget(central);
    BuildStatusBar();
    // The system and skin menus attach to btnSystem and btnSkin, so they have to be built after
    // the title strip.
    BuildSystemMenu();
    BuildSkinMenu();
    BuildTray();

    // When the caller supplies no loop, the window makes its own and owns it.
    if (deps.loop == nullptr) {
        ownLoop_ = std::make_unique<platform::QtMessageLoop>(this);
        deps.loop = ownLoop_.get();
    }
    if (!deps.createTimer)
        deps.createTimer = [] { return std::make_unique<platform::QtPeriodicTimer>(); };
    // Created last, once every widget exists, because the presenter receives this window as its
    // view.
    presenter_ = std::make_unique<MainWindowPresenter>(std::move(deps), *this);
}

TfmContainer::~TfmContainer() {
    // The pop-ups and their panes go before the widgets they live in.
    presenter_.reset();
}

void TfmContainer::BuildTitleItems(QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("pnlTitleItems"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    // The stretch comes first, so the buttons sit at the strip's right end in the order they are
    // added.
    row->addStretch(1);
    const auto item = [&](const char* name, const char* caption, int width) {
        auto* button = new QToolButton(strip);
        button->setObjectName(QLatin1String(name));
        button->setText(QString::fromUtf8(caption));
        button->setFixedWidth(width);
        button->setAutoRaise(true);
        row->addWidget(button);
        return button;
    };
    connect(item("btnAccountCenter", "帐户中心", 62), &QToolButton::clicked, this,
            [this] { presenter_->OpenAccountCenter(); });
    connect(item("btnCallRecords", "话务查询", 62), &QToolButton::clicked, this,
            [this] { presenter_->ShowCallRecords(); });
    connect(item("btnMissedCalls", "未接来电", 62), &QToolButton::clicked, this,
            [this] { presenter_->ShowMissedCalls(); });
    auto* system = item("btnSystem", "系统", 49);
    system->setPopupMode(QToolButton::InstantPopup);
    btnSkin = item("btnSkin", "皮肤", 49);
    btnSkin->setPopupMode(QToolButton::InstantPopup);
    // Shown only when the setting reads exactly 1.
    btnSkin->setVisible(settings::kShowSkin.Read() == 1);
}

void TfmContainer::BuildHeader(QWidget* parent) {
    pnlHeader = new QWidget(parent);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setFixedHeight(78);
    // A plain QWidget paints its style-sheet background, here the header gradient, only when this
    // attribute is set.
    pnlHeader->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(pnlHeader);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(8);

    imgLogo = new QLabel(pnlHeader);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(LogoPixmap());
    imgLogo->setFixedSize(74, 78);
    imgLogo->setCursor(Qt::PointingHandCursor);
    imgLogo->setToolTip(QStringLiteral("拨号盘"));
    // A mouse release on the logo is handled in eventFilter.
    imgLogo->installEventFilter(this);
    platform::MakeKeyboardButton(imgLogo, QStringLiteral("拨号盘"),
                                 [this] { presenter_->RequestDialPad(); });
    row->addWidget(imgLogo);

    lbTelNo = new QLCDNumber(pnlHeader);
    lbTelNo->setObjectName(QStringLiteral("lbTelNo"));
    // Holds fourteen digits; SetNumberDisplay keeps only the last fourteen characters of a longer
    // number.
    lbTelNo->setDigitCount(14);
    lbTelNo->setSegmentStyle(QLCDNumber::Flat);
    // 230 wide where there is room; on a small screen it gives way down to 150.
    lbTelNo->setMinimumSize(150, 44);
    lbTelNo->setMaximumSize(230, 44);
    lbTelNo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lbTelNo->display(QString());
    lbTelNo->setAccessibleName(QStringLiteral("号码"));
    row->addWidget(lbTelNo, 1);

    auto* stateBox = new QVBoxLayout;
    stateBox->setSpacing(4);
    lbTimer = new QLabel(QStringLiteral("00 : 00"), pnlHeader);
    lbTimer->setObjectName(QStringLiteral("lbTimer"));
    lbTimer->setStyleSheet(
        QStringLiteral("QLabel#lbTimer { color: lime; background: black; "
                       "font-family: monospace; font-weight: bold; padding: 2px 6px; }"));
    lbTimer->setAlignment(Qt::AlignCenter);
    lbTimer->setAccessibleName(QStringLiteral("计时"));
    // The description repeats the time, and SetTimerText keeps the two in step.
    lbTimer->setAccessibleDescription(lbTimer->text());
    stateBox->addStretch(1);
    stateBox->addWidget(lbTimer);
    ledAgent = new StateLightWidget(pnlHeader);
    auto* ledRow = new QHBoxLayout;
    ledRow->addStretch(1);
    ledRow->addWidget(ledAgent);
    ledRow->addStretch(1);
    stateBox->addLayout(ledRow);
    stateBox->addStretch(1);
    row->addLayout(stateBox);

    auto* infoBox = new QVBoxLayout;
    lbTeleInfo = new ShrinkingLabel(pnlHeader);
    lbTeleInfo->setObjectName(QStringLiteral("lbTeleInfo"));
    QFont infoFont = lbTeleInfo->font();
    // Two points larger than the label's own font, and bold.
    infoFont.setPointSize(infoFont.pointSize() + 2);
    infoFont.setBold(true);
    lbTeleInfo->setFont(infoFont);
    lbUser = new ShrinkingLabel(pnlHeader);
    lbUser->setObjectName(QStringLiteral("lbUser"));
    infoBox->addStretch(1);
    infoBox->addWidget(lbTeleInfo);
    infoBox->addWidget(lbUser);
    infoBox->addStretch(1);
    row->addLayout(infoBox, 1);

    pnlAppMenus = new QWidget(pnlHeader);
    pnlAppMenus->setObjectName(QStringLiteral("pnlAppMenus"));
    auto* menus = new QHBoxLayout(pnlAppMenus);
    menus->setContentsMargins(0, 0, 0, 0);
    menus->setSpacing(16);
    // Left empty here; BuildAppMenus fills it.
    row->addWidget(pnlAppMenus, 0, Qt::AlignTop);

    lbCompany = new ShrinkingLabel(pnlHeader);
    lbCompany->setObjectName(QStringLiteral("lbCompany"));
    lbCompany->setCursor(Qt::PointingHandCursor);
    lbCompany->installEventFilter(this);
    platform::MakeKeyboardButton(lbCompany, QStringLiteral("企业主页"),
                                 [this] { presenter_->OpenCompanyHome(); });
    row->addWidget(lbCompany, 0, Qt::AlignTop | Qt::AlignRight);
}

void TfmContainer::BuildViews(QWidget* parent) {
    views_ = new QStackedWidget(parent);
    pgctrlMulti = new QTabWidget(views_);
    pgctrlMulti->setObjectName(QStringLiteral("pgctrlMulti"));
    // The tabs sit below the pages, and each one has a close button.
    pgctrlMulti->setTabPosition(QTabWidget::South);
    pgctrlMulti->setTabsClosable(true);
    pgctrlMulti->setDocumentMode(true);
    pgctrlMulti->setAccessibleName(QStringLiteral("弹屏页面"));
    connect(pgctrlMulti, &QTabWidget::tabCloseRequested, this, [this](int index) {
        auto* form = qobject_cast<TfrmPopup*>(pgctrlMulti->widget(index));
        // The last remaining tab is never closed, and only TfrmPopup pages can be. The tab is not
        // removed here; the request goes to the presenter.
        if (pgctrlMulti->count() <= 1 || form == nullptr)
            return;
        presenter_->CloseTabRequested(form->PopupId());
    });
    views_->addWidget(pgctrlMulti);

    pnlSingle = new QWidget(views_);
    pnlSingle->setObjectName(QStringLiteral("pnlSingle"));
    auto* single = new QVBoxLayout(pnlSingle);
    single->setContentsMargins(0, 0, 0, 0);
    Chrom_ = new WebEngineBrowser(pnlSingle);
    Chrom_->setObjectName(QStringLiteral("Chrom"));
    single->addWidget(Chrom_);
    Memo1 = new QPlainTextEdit(pnlSingle);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Once kLogViewLines lines are held, each new line drops the oldest one.
    Memo1->setMaximumBlockCount(static_cast<int>(kLogViewLines));
    Memo1->setUndoRedoEnabled(false);  // appended lines are no edits to undo
    Memo1->hide();
    single->addWidget(Memo1);
    views_->addWidget(pnlSingle);
}

void TfmContainer::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sStatusBar"));
    // A panel widens for a longer text or a larger font; on a small screen it narrows to its text.
    pnlDeviceStatus = new ShrinkingLabel(bar, ShrinkingLabel::Cut::Never, 200);
    pnlDeviceStatus->setObjectName(QStringLiteral("pnlDeviceStatus"));
    bar->addWidget(pnlDeviceStatus);
    pnlNetState = new QWidget(bar);
    pnlNetState->setObjectName(QStringLiteral("pnlNetState"));
    auto* net = new QHBoxLayout(pnlNetState);
    net->setContentsMargins(4, 0, 0, 0);
    net->setSpacing(4);
    imgNetState = new QLabel(pnlNetState);
    imgNetState->setObjectName(QStringLiteral("imgNetState"));
    imgNetState->setFixedSize(16, 16);
    net->addWidget(imgNetState, 0, Qt::AlignVCenter);
    // A preferred width of 126 px: the net panel's 150 px minus the 16 px icon and the 4 px left
    // margin plus the 4 px spacing.
    lbNetState = new ShrinkingLabel(pnlNetState, ShrinkingLabel::Cut::Never, 150 - 16 - 8);
    lbNetState->setObjectName(QStringLiteral("lbNetState"));
    net->addWidget(lbNetState, 1);
    bar->addWidget(pnlNetState);
    lbStorageWarning = new ShrinkingLabel(bar);
    lbStorageWarning->setObjectName(QStringLiteral("lbStorageWarning"));
    lbStorageWarning->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    // Hidden until SetStorageWarning gives it a non-empty text.
    lbStorageWarning->hide();
    bar->addWidget(lbStorageWarning);
    lbUploadQueue = new ShrinkingLabel(bar);
    lbUploadQueue->setObjectName(QStringLiteral("lbUploadQueue"));
    lbUploadQueue->setStyleSheet(QStringLiteral("color:#a15c00;"));
    // Hidden until ShowUploadQueue marks its text as visible.
    lbUploadQueue->hide();
    bar->addWidget(lbUploadQueue);
    lbUnanswered = new QLabel(QStringLiteral("未接来电"), bar);
    lbUnanswered->setObjectName(QStringLiteral("lbUnanswered"));
    lbUnanswered->setMinimumWidth(80);
    lbUnanswered->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Permanent widgets sit at the bar's right end, after the ordinary ones.
    bar->addPermanentWidget(lbUnanswered);
    cbUnanswered = new QComboBox(bar);
    cbUnanswered->setObjectName(QStringLiteral("cbUnanswered"));
    cbUnanswered->setAccessibleName(QStringLiteral("未接来电列表"));
    // The label's mnemonic moves keyboard focus to the list.
    lbUnanswered->setBuddy(cbUnanswered);
    cbUnanswered->setMinimumWidth(190);
    // Grows to fit its longest line but is never narrower than 190 px.
    cbUnanswered->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addPermanentWidget(cbUnanswered);
}

void TfmContainer::BuildSystemMenu() {
    systemMenu_ = new QMenu(this);
    systemMenu_->setObjectName(QStringLiteral("muSystem"));
    // The keyboard's ways to what the header and the status bar offer the mouse.
    QAction* dialPad = systemMenu_->addAction(QStringLiteral("拨号盘"));
    dialPad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(dialPad, &QAction::triggered, this, [this] { presenter_->RequestDialPad(); });
    QAction* missed = systemMenu_->addAction(QStringLiteral("未接来电列表"));
    missed->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(missed, &QAction::triggered, this, [this] {
        cbUnanswered->setFocus(Qt::ShortcutFocusReason);
        cbUnanswered->showPopup();
    });
    // Also added to the window, so Ctrl+D and Ctrl+M work while the menu is closed.
    addActions({dialPad, missed});
    systemMenu_->addSeparator();
    connect(systemMenu_->addAction(QStringLiteral("系统配置")), &QAction::triggered, this,
            [this] { presenter_->OpenSettings(); });
    muSystemAlert = systemMenu_->addAction(QStringLiteral("启用系统来电弹屏"));
    muSystemAlert->setObjectName(QStringLiteral("muSystemAlert"));
    muSystemAlert->setCheckable(true);
    // Starts checked only when the setting reads 1, and each toggle is passed on to the presenter.
    muSystemAlert->setChecked(settings::kEnableSystemAlert.Read() == 1);
    connect(muSystemAlert, &QAction::toggled, this,
            [this](bool on) { presenter_->SetSystemAlert(on); });
    connect(systemMenu_->addAction(QStringLiteral("检查新版本")), &QAction::triggered, this,
            [this] { presenter_->CheckVersion(); });
    connect(systemMenu_->addAction(QStringLiteral("关于")), &QAction::triggered, this, [this] {
        // The window stays hidden for as long as ShowAbout runs and is shown again when it
        // returns.
        hide();
        presenter_->ShowAbout();
        show();
    });
    systemMenu_->addSeparator();
    connect(
        systemMenu_->addAction(QStringLiteral("电话模拟器")), &QAction::triggered, this, [this] {
            // Inside the work area, below the controls at the window's top, never over them.
            const QScreen* screen = this->screen();
            // Without a screen, a 1920 x 1080 work area is assumed.
            const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
            const int belowControls = pnlHeader->mapToGlobal(QPoint(0, pnlHeader->height())).y();
            // Passes the window's left edge, a top that is no higher than the work area, the
            // window's width, and the area's right edge plus one. QRect::right() is inclusive, so
            // an area 1920 px wide starting at 0 gives 1920.
            presenter_->RequestPhoneSimulator(
                geometry().left(), std::max(belowControls, area.top()), width(), area.right() + 1);
        });
    muLog = systemMenu_->addAction(QStringLiteral("日志"));
    // Shown only when the setting reads 1.
    muLog->setVisible(settings::kShowLog.Read() == 1);
    connect(muLog, &QAction::triggered, this, [this] { presenter_->ShowLogView(); });
    systemMenu_->addSeparator();
    connect(systemMenu_->addAction(QStringLiteral("退出")), &QAction::triggered, this,
            [this] { ExitProgram(); });
    auto* system = findChild<QToolButton*>(QStringLiteral("btnSystem"));
    // Because the button is in InstantPopup mode, a single press opens this menu.
    system->setMenu(systemMenu_);
    // F10 opens the menu, as the menu bar of other programs.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [system] {
        system->setFocus(Qt::MenuBarFocusReason);
        system->showMenu();
    });
}

void TfmContainer::BuildSkinMenu() {
    skinMenu_ = new QMenu(this);
    skinGroup_ = new QActionGroup(this);
    for (const std::string& name : SkinNames()) {
        QAction* action = skinMenu_->addAction(platform::ToQString(SkinCaption(name)));
        // The skin's name is carried in the action's tooltip. The click handler reads it back, and
        // ApplySkin compares it to decide which action is checked.
        action->setToolTip(platform::ToQString(name));
        action->setCheckable(true);
        skinGroup_->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, action] { ApplySkin(SkinFromHint(action->toolTip().toStdString())); });
    }
    // Shows those names when the pointer rests on an entry.
    skinMenu_->setToolTipsVisible(true);
    btnSkin->setMenu(skinMenu_);
}

void TfmContainer::BuildTray() {
    trayAvailable_ = QSystemTrayIcon::isSystemTrayAvailable();
    if (!trayAvailable_) {
        // No tray: the window keeps its taskbar button and can be minimised.
        setWindowFlag(Qt::WindowMinimizeButtonHint, true);
        return;
    }
    // Created but not shown here; it appears through ShowAndRaise or when a close hides the
    // window.
    tray_ = new QSystemTrayIcon(AppIcon(), this);
    tray_->setToolTip(QString::fromUtf8(kTrayHint));
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("显示")), &QAction::triggered, this,
            [this] { presenter_->ShowMainWindow(); });
    connect(menu->addAction(QStringLiteral("关于")), &QAction::triggered, this,
            [this] { presenter_->ShowAbout(); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("退出")), &QAction::triggered, this,
            [this] { ExitProgram(); });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a double click brings the window back.
        if (r == QSystemTrayIcon::DoubleClick)
            presenter_->ShowMainWindow();
    });
    // Reached through the tray, not the taskbar.
    setWindowFlag(Qt::Tool, false);
}

// --- IMainView ---

void TfmContainer::SetNumberDisplay(const std::string& text) {
    // The LED display shows digits; other characters are left out.
    QString digits;
    // Keeps digits, '-' and ' ': "No. 12-34" becomes " 12-34". Of a twenty-digit string, only the
    // last fourteen digits are displayed.
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '-' || c == ' ')
            digits += QLatin1Char(c);
    if (digits.size() > lbTelNo->digitCount())
        digits = digits.right(lbTelNo->digitCount());
    lbTelNo->display(digits);
    // The tooltip and the description keep the text as given, including whatever the display left
    // out.
    lbTelNo->setToolTip(platform::ToQString(text));
    lbTelNo->setAccessibleDescription(platform::ToQString(text));
}

void TfmContainer::SetInfoLabel(const std::string& text) {
    lbTeleInfo->SetFullText(platform::ToQString(text));
}
void TfmContainer::SetUserLabel(const std::string& text) {
    lbUser->SetFullText(platform::ToQString(text));
}
void TfmContainer::SetCompanyLabel(const std::string& text) {
    lbCompany->SetFullText(platform::ToQString(text));
    // An empty company name leaves the generic accessible name in place.
    lbCompany->setAccessibleName(text.empty() ? QStringLiteral("企业主页")
                                              : platform::ToQString(text));
}
void TfmContainer::SetTimerText(const std::string& text) {
    const QString t = platform::ToQString(text);
    // An unchanged text is skipped, so neither the label nor its description is touched.
    if (lbTimer->text() != t) {
        lbTimer->setText(t);
        lbTimer->setAccessibleDescription(t);
    }
}
void TfmContainer::SetLight(const TLightRow& row) {
    // The light keeps a pointer to row, so the row must stay alive for as long as it is shown.
    ledAgent->SetRow(row);
}
void TfmContainer::SetWindowCaption(const std::string& text) {
    setWindowTitle(platform::ToQString(text));
}

void TfmContainer::BuildAppMenus(const std::vector<TAPPMenu>& menus,
                                 const std::string& businessCaption) {
    // Earlier labels and menus are removed first, so a second call replaces them instead of adding
    // to them.
    ClearAppMenus();
    // BuildHeader gave pnlAppMenus a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(pnlAppMenus->layout());
    // Right to left from lbCompany, as the labels were placed: the first menu is rightmost.
    // A label's role is set before its text: the text makes its accessible interface.
    lbBusiness = new QLabel(pnlAppMenus);
    platform::MakeKeyboardButton(lbBusiness, platform::ToQString(businessCaption),
                                 [this] { presenter_->ShowPopupPages(); });
    lbBusiness->setText(platform::ToQString(businessCaption));
    lbBusiness->setObjectName(QStringLiteral("lbBusiness"));
    lbBusiness->setAlignment(Qt::AlignCenter);
    lbBusiness->setCursor(Qt::PointingHandCursor);
    lbBusiness->installEventFilter(this);
    row->addWidget(lbBusiness);
    // Walking backwards while inserting at the front keeps appMenuLabels_[i] and appMenus_[i]
    // paired with menus[i]. For menus A and B, the row reads business, B, A, and the vectors hold
    // A, B.
    for (auto it = menus.rbegin(); it != menus.rend(); ++it) {
        auto* label = new QLabel(pnlAppMenus);
        // The menu is a child of the label and is deleted with it.
        auto* menu = new QMenu(label);
        // From the keyboard the menu stays until it is closed: no hover check applies.
        platform::MakeKeyboardButton(
            label, platform::ToQString(it->MenuName),
            [label, menu] { menu->popup(label->mapToGlobal(QPoint(0, label->height()))); },
            QAccessible::ButtonMenu);
        label->setText(platform::ToQString(it->MenuName));
        label->setProperty("appMenu", true);
        label->setFont(lbCompany->font());
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        for (const TAppSubMenu& sub : it->SubMenus) {
            QAction* action = menu->addAction(platform::ToQString(sub.SubMenuName));
            // The address is copied into the handler, so it stays valid after menus is gone.
            const std::string url = sub.SubMenuUrl;
            connect(action, &QAction::triggered, this, [this, url] {
                menuOpen_ = false;
                presenter_->ShowWebPage(url);
            });
        }
        // However the menu closes, hover tracking stops.
        connect(menu, &QMenu::aboutToHide, this, [this] { menuOpen_ = false; });
        row->addWidget(label);
        appMenuLabels_.insert(appMenuLabels_.begin(), label);
        appMenus_.insert(appMenus_.begin(), menu);
    }
    // Reapplies the current skin's sheet now that the new labels are in place.
    ApplySkin(skin_);
}

void TfmContainer::ClearAppMenus() {
    CloseAppMenu();
    // deleteLater also removes each label's child menu; the vectors only drop their pointers.
    for (QLabel* label : appMenuLabels_)
        label->deleteLater();
    appMenuLabels_.clear();
    appMenus_.clear();
    // Null on the first call, before any menus have been built.
    if (lbBusiness != nullptr)
        lbBusiness->deleteLater();
    lbBusiness = nullptr;
}

void TfmContainer::PopUpAppMenu(int index) {
    if (index < 0 || index >= static_cast<int>(appMenus_.size()))
        return;
    QLabel* label = appMenuLabels_[static_cast<std::size_t>(index)];
    // The menu opens at the label's bottom-left corner, and that point is kept for MenuHoverCheck.
    menuOrigin_ = label->mapToGlobal(QPoint(0, label->height()));
    menuOpen_ = true;
    hoveredLabel_ = index;
    appMenus_[static_cast<std::size_t>(index)]->popup(menuOrigin_);
}

void TfmContainer::CloseAppMenu() {
    menuOpen_ = false;
    // Only the menu opened last is closed; an index left over from menus that were cleared is
    // ignored.
    if (hoveredLabel_ >= 0 && hoveredLabel_ < static_cast<int>(appMenus_.size()))
        appMenus_[static_cast<std::size_t>(hoveredLabel_)]->close();
}

void TfmContainer::MenuHoverCheck() {
    // Returns at once unless a menu opened by hover is still open and its index is valid.
    if (!menuOpen_ || hoveredLabel_ < 0 || hoveredLabel_ >= static_cast<int>(appMenus_.size()))
        return;
    QMenu* menu = appMenus_[static_cast<std::size_t>(hoveredLabel_)];
    int visible = 0;
    int widest = 0;
    // The widest action text is measured with lbCompany's font.
    const QFontMetrics metrics(lbCompany->font());
    for (QAction* action : menu->actions()) {
        visible += action->isVisible() ? 1 : 0;
        widest = std::max(widest, metrics.horizontalAdvance(action->text()));
    }
    // MenuHeight is given the menu's real height while it is on screen (0 otherwise), the
    // indicator height, and the number of visible actions.
    const int height = MenuHeight(menu->isVisible() ? menu->height() : 0,
                                  style()->pixelMetric(QStyle::PM_IndicatorHeight), visible);
    std::vector<TRect> rects;
    for (QLabel* label : appMenuLabels_) {
        // The label rectangles are in window coordinates, matching the window-relative cursor that
        // is passed next to the global one.
        const QPoint topLeft = label->mapTo(this, QPoint(0, 0));
        rects.push_back({topLeft.x(), topLeft.y(), label->width(), label->height()});
    }
    const QPoint cursor = QCursor::pos();
    const QPoint client = mapFromGlobal(cursor);
    const THoverDecision decision =
        HoverCheck({menuOrigin_.x(), menuOrigin_.y()}, height, widest, {cursor.x(), cursor.y()},
                   {client.x(), client.y()}, rects, hoveredLabel_);
    // Close shuts the menu. MoveTo shuts it and opens the menu of the label it names. Any other
    // step leaves the menu as it is.
    if (decision.step == HoverStep::Close) {
        CloseAppMenu();
    } else if (decision.step == HoverStep::MoveTo) {
        CloseAppMenu();
        PopUpAppMenu(decision.label);
    }
}

void TfmContainer::SetDeviceStatus(const std::string& text) {
    pnlDeviceStatus->SetFullText(platform::ToQString(text));
}

void TfmContainer::SetNetworkState(bool reachable, const std::string& text) {
    imgNetState->setPixmap(NetIcon(reachable));
    lbNetState->SetFullText(
        platform::ToQString(text).trimmed());  // the icon beside it takes the text's indent
}

void TfmContainer::SetStorageWarning(const std::string& text) {
    lbStorageWarning->SetFullText(platform::ToQString(text));
    // An empty text hides the warning.
    lbStorageWarning->setVisible(!text.empty());
}

void TfmContainer::AddUnansweredLine(const std::string& line, const std::string& label) {
    cbUnanswered->addItem(platform::ToQString(line));
    // The newest line becomes the current item, and the label's text is replaced by the one given.
    cbUnanswered->setCurrentIndex(cbUnanswered->count() - 1);
    lbUnanswered->setText(platform::ToQString(label));
}

void TfmContainer::ShowUploadQueue(const TUploadQueueText& queue) {
    lbUploadQueue->SetFullText(platform::ToQString(queue.text));
    lbUploadQueue->setVisible(queue.visible);
    // Without a tray only the status bar label changes. Otherwise the tip is the base line alone
    // while the queue is invisible, and the base line, a newline and the queue text while it is
    // visible.
    if (tray_ != nullptr) {
        QString hint = QString::fromUtf8(kTrayHint);
        if (queue.visible)
            hint += QLatin1Char('\n') + platform::ToQString(queue.text);
        tray_->setToolTip(hint);
    }
}

// The single page and the log share pnlSingle; which of its two children is shown decides between
// them.
void TfmContainer::ShowView(MainView view) {
    switch (view) {
        case MainView::PopupPages:
            views_->setCurrentWidget(pgctrlMulti);
            break;
        case MainView::SinglePage:
            Memo1->hide();
            Chrom_->show();
            views_->setCurrentWidget(pnlSingle);
            break;
        case MainView::Log:
            Chrom_->hide();
            Memo1->show();
            views_->setCurrentWidget(pnlSingle);
            break;
    }
}

void TfmContainer::LoadSinglePage(const std::string& url) {
    Chrom_->LoadUrl(url);
}

IPopupBrowser& TfmContainer::SingleBrowser() {
    return *Chrom_;
}

void TfmContainer::AppendLogView(const std::string& line) {
    Memo1->appendPlainText(platform::ToQString(line));
}

std::unique_ptr<IPopupPane> TfmContainer::CreatePopupPane(int id) {
    // The form becomes a child of the tab widget, and its tab starts with no title and is made
    // current. The returned PopupPane is given the tab widget, the form and this window.
    auto* form = new TfrmPopup(id, pgctrlMulti);
    const int index = pgctrlMulti->addTab(form, QString());
    pgctrlMulti->setCurrentIndex(index);
    return std::make_unique<PopupPane>(pgctrlMulti, form, this);
}

bool TfmContainer::IsShowing() const {
    return isVisible();
}

void TfmContainer::ShowAndRaise() {
    if (!isVisible()) {
        // A hidden window comes back maximised and brings the tray icon back with it; a visible
        // window is only brought to the front.
        showMaximized();
        if (tray_ != nullptr)
            tray_->show();
    }
    platform::ForceForeground(this);
}

void TfmContainer::OpenExternal(const std::string& url) {
    QDesktopServices::openUrl(QUrl(platform::ToQString(url)));
}

void TfmContainer::PlayRecording(const std::string& playerUrl) {
    // Created once, on the first playback, as this window's child, and reused after that.
    if (!playback_)
        playback_ = new TfmIEWeb(this);
    playback_->PlayVoc(playerUrl);
}

void TfmContainer::ApplySkin(const std::string& name) {
    // An unknown name falls back to the default skin. Until the skin group exists, no action is
    // checked.
    skin_ = IsKnownSkin(name) ? name : std::string(kDefaultSkinName);
    setStyleSheet(SkinStyleSheet(skin_));
    for (QAction* action : skinGroup_ ? skinGroup_->actions() : QList<QAction*>())
        action->setChecked(action->toolTip().toStdString() == skin_);
}

bool TfmContainer::SystemAlertChecked() const {
    return muSystemAlert->isChecked();
}

// --- Events ---

void TfmContainer::ExitProgram() {
    // Exit runs before close(), so closeEvent reads Exited() only after Exit has run.
    presenter_->Exit();
    close();
}

void TfmContainer::closeEvent(QCloseEvent* event) {
    // DecideCloseAction chooses from the exit state and whether a tray is available: accept the
    // close, keep running hidden behind the tray icon, or minimise.
    switch (DecideCloseAction(presenter_->Exited(), trayAvailable_)) {
        case CloseAction::Close:
            event->accept();
            return;
        case CloseAction::Hide:
            event->ignore();
            hide();
            if (tray_ != nullptr)
                tray_->show();
            return;
        case CloseAction::Minimize:
            event->ignore();
            showMinimized();
            return;
    }
}

void TfmContainer::resizeEvent(QResizeEvent* event) {
    // The status bar keeps the unanswered-calls list at its right edge with its label beside it.
    QMainWindow::resizeEvent(event);
}

bool TfmContainer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == imgLogo) {
            presenter_->RequestDialPad();
            // These releases are consumed, so the watched widget never receives them.
            return true;
        }
        if (watched == lbCompany) {
            presenter_->OpenCompanyHome();
            return true;
        }
        if (watched == lbBusiness) {
            presenter_->ShowPopupPages();
            return true;
        }
    }
    if (event->type() == QEvent::Enter) {
        // Entering an app menu label opens its menu; the label's position in appMenuLabels_ is
        // also the index of its menu.
        for (std::size_t i = 0; i < appMenuLabels_.size(); ++i)
            if (watched == appMenuLabels_[i]) {
                PopUpAppMenu(static_cast<int>(i));
                break;
            }
    }
    // Every other event goes on to the base class.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace webhost
