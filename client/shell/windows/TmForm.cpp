/*
 * The login window: a fixed-size, topmost top-level widget. Accessors read and set the fields, and
 * its buttons call the owner's OnLogin and OnCancel callbacks. A close from the window manager
 * becomes OnCancel, unless CloseForGood set closing_ beforehand. The first show centres the window
 * on the primary screen, and Enter and Escape are handled here because it is not a dialog. It also
 * owns a new-version window, created lazily without a parent and deleted in the destructor.
 */
#include "client/shell/windows/TmForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#include "client/shell/windows/TfmNewVer.h"
#include "platform/qt/QtText.h"

namespace shell {

TmForm::TmForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("mForm");
    setWindowTitle("用户登录");
    // UseCompactHeight later reduces the height to 254 and keeps the width.
    setFixedSize(427, 270);
    setStyleSheet(
        "QWidget#mForm { background: #eef3fa; }"
        "QLabel#slTick { color: red; font-weight: bold; }"
        "QLabel#lbTitle { font-size: 18px; font-weight: bold; color: #1d4f91; }");

    auto* title = new QLabel("Quorvel 云呼叫中心", this);
    title->setObjectName("lbTitle");
    eCompanyID_ = new QLineEdit(this);
    eCompanyID_->setObjectName("eCompanyID");
    eUserID_ = new QLineEdit(this);
    eUserID_->setObjectName("eUserID");
    ePSW_ = new QLineEdit(this);
    ePSW_->setObjectName("ePSW");
    ePSW_->setEchoMode(QLineEdit::Password);
    cbLogPSW_ = new QCheckBox("记住密码", this);
    cbLogPSW_->setObjectName("cbLogPSW");
    cbAutoLogin_ = new QCheckBox("自动登录", this);
    cbAutoLogin_->setObjectName("cbAutoLogin");
    btnLogin_ = new QPushButton("登   录", this);
    btnLogin_->setObjectName("btnLogin");
    btnLogin_->setAccessibleName("登录");
    btnLogin_->setDefault(true);
    btnCancel_ = new QPushButton("取  消", this);
    btnCancel_->setObjectName("btnCancel");
    btnCancel_->setAccessibleName("取消");
    lbLoginNotice_ = new QLabel(this);
    lbLoginNotice_->setObjectName("lbLoginNotice");
    lbLoginNotice_->setAccessibleName("登录提示");
    lbLoginNotice_->setWordWrap(true);  // a refused certificate's reason is long
    // Starts with the text "10"; SetTickText replaces it and SetTickVisible hides or shows it.
    slTick_ = new QLabel("10", this);
    slTick_->setObjectName("slTick");

    // The captions name their fields for screen readers.
    const auto caption = [this](const char* text, QLineEdit* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        return label;
    };
    auto* fields = new QGridLayout;
    fields->addWidget(caption("企业账号", eCompanyID_), 0, 0);
    fields->addWidget(eCompanyID_, 0, 1);
    fields->addWidget(caption("用户账号", eUserID_), 1, 0);
    fields->addWidget(eUserID_, 1, 1);
    fields->addWidget(caption("密码", ePSW_), 2, 0);
    fields->addWidget(ePSW_, 2, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(cbLogPSW_);
    boxes->addWidget(cbAutoLogin_);
    boxes->addStretch();
    fields->addLayout(boxes, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin_);
    buttons->addWidget(btnCancel_);
    buttons->addStretch();
    auto* notice = new QHBoxLayout;
    notice->addWidget(lbLoginNotice_, 1);
    notice->addWidget(slTick_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 12, 40, 8);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addLayout(notice);

    // The callbacks are checked on each click, so a button whose callback is unset does nothing.
    connect(btnLogin_, &QPushButton::clicked, this, [this] {
        if (OnLogin)
            OnLogin();
    });
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
        if (OnCancel)
            OnCancel();
    });
}

TmForm::~TmForm() {
    // The new-version window has no parent, so Qt would not delete it together with this window. A
    // null pointer, meaning it was never shown, makes this a no-op.
    delete newVer_;
}

std::string TmForm::CompanyText() const {
    return eCompanyID_->text().toStdString();
}
void TmForm::SetCompanyText(const std::string& t) {
    eCompanyID_->setText(platform::ToQString(t));
}
std::string TmForm::UserText() const {
    return eUserID_->text().toStdString();
}
void TmForm::SetUserText(const std::string& t) {
    eUserID_->setText(platform::ToQString(t));
}
std::string TmForm::PasswordText() const {
    return ePSW_->text().toStdString();
}
void TmForm::SetPasswordText(const std::string& t) {
    ePSW_->setText(platform::ToQString(t));
}
bool TmForm::RememberPassword() const {
    return cbLogPSW_->isChecked();
}
void TmForm::SetRememberPassword(bool on) {
    cbLogPSW_->setChecked(on);
}
bool TmForm::AutoLogin() const {
    return cbAutoLogin_->isChecked();
}
void TmForm::SetAutoLogin(bool on) {
    cbAutoLogin_->setChecked(on);
}
void TmForm::SetNotice(const std::string& t) {
    lbLoginNotice_->setText(platform::ToQString(t));
    lbLoginNotice_->setToolTip(platform::ToQString(t));
}
void TmForm::SetTickVisible(bool visible) {
    slTick_->setVisible(visible);
}
void TmForm::SetTickText(const std::string& t) {
    slTick_->setText(platform::ToQString(t));
}
void TmForm::SetLoginEnabled(bool enabled) {
    btnLogin_->setEnabled(enabled);
}
void TmForm::UseCompactHeight() {
    setFixedSize(427, 254);
}
void TmForm::ShowWindow() {
    show();
}
void TmForm::HideWindow() {
    hide();
}

void TmForm::ShowFirstRunSettings() {
    if (OnFirstRunSettings)
        OnFirstRunSettings();
}

// The window is created on the first call and reused afterwards; each call replaces its document.
// The callback captures this, and the destructor deletes the window, so it never outlives this
// form.
void TmForm::ShowNewVersion(const std::string& document) {
    if (!newVer_) {
        newVer_ = new TfmNewVer;
        newVer_->OnUpgrade = [this](const std::string& doc) {
            if (OnUpgrade)
                OnUpgrade(doc);
        };
    }
    newVer_->ShowDocument(document);
}

// closing_ must be set before close(), so that closeEvent accepts the close instead of turning it
// into a cancel.
void TmForm::CloseForGood() {
    closing_ = true;
    if (newVer_)
        newVer_->close();
    close();
}

void TmForm::showEvent(QShowEvent* event) {
    // std::exchange returns the old flag and sets it, so centring happens only on the first show;
    // later shows keep the place the user dragged the window to.
    if (!std::exchange(placed_, true)) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

void TmForm::mousePressEvent(QMouseEvent* event) {
    // The background drags the window.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void TmForm::keyPressEvent(QKeyEvent* event) {
    // The window is no dialog, so its default button and Escape are taken here.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter clicks the focused button, so Cancel works when it has focus. Otherwise it
            // clicks login, but only while login is enabled. The key is consumed either way.
            if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
                focused->click();
            else if (btnLogin_->isEnabled())
                btnLogin_->click();
            return;
        case Qt::Key_Escape:
            btnCancel_->click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void TmForm::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // The ignored event keeps the window open; what happens next is left to the owner's OnCancel.
    event->ignore();
    if (OnCancel)
        OnCancel();
}

}  // namespace shell
