/*
 * The settings dialog: area fields, direct or extension line radio buttons, an extension length
 * field, two editable digit combo boxes and three checkboxes. SetValues and Values convert between
 * the controls and TSetupValues. LoadSettings fills the controls from LoadSetupValues.
 * SaveSettings writes Values through SaveSetupValues and closes only on success. The extension
 * controls are enabled only while the extension line is checked; they are refreshed on every
 * toggle and after SetValues. SetCloseButton decides whether reject may leave the dialog.
 */
#include "client/shell/windows/TfmSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"

namespace shell {

namespace {

QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Editable, so any prefix can be typed as well as the digits 0 to 9. withBlank puts an item
// holding a single space first.
QComboBox* Combo(QWidget* parent, const char* name, bool withBlank) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    if (withBlank)
        c->addItem(" ");
    for (int i = 0; i <= 9; ++i)
        c->addItem(QString::number(i));
    return c;
}

}  // namespace

TfmSetup::TfmSetup(QWidget* parent) : QDialog(parent) {
    setObjectName("fmSetup");
    setWindowTitle("vez设置");
    setFixedSize(457, 408);

    auto* area = new QGroupBox("区域设置", this);
    sEMyCityCode_ = Edit(area, "sEMyCityCode");
    sELocTelLength_ = Edit(area, "sELocTelLength");
    auto* areaForm = new QFormLayout(area);
    areaForm->addRow("我的城市区号", sEMyCityCode_);
    areaForm->addRow("本地固话长度", sELocTelLength_);

    auto* line = new QGroupBox("电话线路设置", this);
    sRBDirLine_ = new QRadioButton("直线", line);
    sRBDirLine_->setObjectName("sRBDirLine");
    sRBExtLine_ = new QRadioButton("分机", line);
    sRBExtLine_->setObjectName("sRBExtLine");
    sEExtLength_ = Edit(line, "sEExtLength");
    sCombPrefix_ = Combo(line, "sCombPrefix", false);
    // Only this combo box gets the single-space item.
    sCombCIDPrefix_ = Combo(line, "sCombCIDPrefix", true);
    auto* help = new QLabel("<a href=\"help\">如何设置区域和电话线路?</a>", line);
    help->setObjectName("lbHelp");
    connect(help, &QLabel::linkActivated, this,
            [] { QDesktopServices::openUrl(QUrl(kSetupHelpUrl)); });
    auto* radios = new QHBoxLayout;
    radios->addWidget(sRBDirLine_);
    radios->addWidget(sRBExtLine_);
    radios->addStretch();
    radios->addWidget(help);
    auto* lineForm = new QFormLayout;
    lineForm->addRow("分机号码长度", sEExtLength_);
    lineForm->addRow("拨外线先拨", sCombPrefix_);
    lineForm->addRow("来电号码前置码", sCombCIDPrefix_);
    // The combo boxes' own fields read as their rows.
    sCombPrefix_->lineEdit()->setAccessibleName("拨外线先拨");
    sCombCIDPrefix_->lineEdit()->setAccessibleName("来电号码前置码");
    auto* lineLayout = new QVBoxLayout(line);
    lineLayout->addLayout(radios);
    lineLayout->addLayout(lineForm);
    // One connection covers both radios: they share a parent and so exclude each other, which
    // means the direct radio toggles whenever the choice changes in either direction.
    connect(sRBDirLine_, &QRadioButton::toggled, this, [this] { UpdateExtensionControls(); });

    auto* popup = new QGroupBox("弹屏设置", this);
    cbPopCalllout_ = new QCheckBox("手动外呼弹屏", popup);
    cbPopCalllout_->setObjectName("cbPopCalllout");
    (new QHBoxLayout(popup))->addWidget(cbPopCalllout_);
    auto* login = new QGroupBox("登录设置", this);
    cbAutoLogin_ = new QCheckBox("自动登录", login);
    cbAutoLogin_->setObjectName("cbAutoLogin");
    (new QHBoxLayout(login))->addWidget(cbAutoLogin_);
    auto* log = new QGroupBox("日志", this);
    cbLog_ = new QCheckBox("记录日志", log);
    cbLog_->setObjectName("cbLog");
    (new QHBoxLayout(log))->addWidget(cbLog_);
    auto* switches = new QHBoxLayout;
    switches->addWidget(popup);
    switches->addWidget(login);
    switches->addWidget(log);

    auto* save = new QPushButton("保存设置", this);
    save->setObjectName("btnSaveIni");
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { SaveSettings(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(area);
    layout->addWidget(line);
    layout->addLayout(switches);
    layout->addWidget(save, 0, Qt::AlignRight);
}

void TfmSetup::SetValues(const TSetupValues& v) {
    sEMyCityCode_->setText(platform::ToQString(v.AreaCode));
    sELocTelLength_->setText(platform::ToQString(v.LocalTelLength));
    (v.ExtensionLine ? sRBExtLine_ : sRBDirLine_)->setChecked(true);
    sEExtLength_->setText(platform::ToQString(v.ExtNoLen));
    sCombPrefix_->setCurrentText(platform::ToQString(v.PrefixDTMF));
    sCombCIDPrefix_->setCurrentText(platform::ToQString(v.PrefixCID));
    cbPopCalllout_->setChecked(v.PopupCallout);
    cbAutoLogin_->setChecked(v.AutoLogin);
    cbLog_->setChecked(v.EnableLog);
    UpdateExtensionControls();
}

TSetupValues TfmSetup::Values() const {
    TSetupValues v;
    v.AreaCode = sEMyCityCode_->text().toStdString();
    v.LocalTelLength = sELocTelLength_->text().toStdString();
    // Before any SetValues neither radio is checked, and the extension line then reads as false.
    v.ExtensionLine = sRBExtLine_->isChecked();
    v.ExtNoLen = sEExtLength_->text().toStdString();
    // An editable combo box's current text is whatever was typed, not only one of its items.
    v.PrefixDTMF = sCombPrefix_->currentText().toStdString();
    v.PrefixCID = sCombCIDPrefix_->currentText().toStdString();
    v.PopupCallout = cbPopCalllout_->isChecked();
    v.AutoLogin = cbAutoLogin_->isChecked();
    v.EnableLog = cbLog_->isChecked();
    return v;
}

void TfmSetup::LoadSettings() {
    SetValues(LoadSetupValues());
}

void TfmSetup::UpdateExtensionControls() {
    const bool ext = sRBExtLine_->isChecked();
    sEExtLength_->setEnabled(ext);
    sCombPrefix_->setEnabled(ext);
    sCombCIDPrefix_->setEnabled(ext);
}

void TfmSetup::SetCloseButton(bool withClose) {
    withClose_ = withClose;
    // CustomizeWindowHint with only the title hint gives a title bar without a close button.
    // Setting window flags hides a visible widget, so this must run before the dialog is shown.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (withClose)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
}

bool TfmSetup::SaveSettings() {
    // On failure the error goes to a message box and the dialog stays open with the values
    // entered.
    const TSetupSaveResult r = SaveSetupValues(Values());
    if (!r.saved) {
        platform::ShowMessageBox(r.error);
        return false;
    }
    // Accepting does not pass through reject, so saving closes the dialog even without a close
    // button.
    accept();
    return true;
}

// Ignoring the request keeps the dialog open; accept is unaffected.
void TfmSetup::reject() {
    // Without a close button (the first run) only saving leaves the dialog.
    if (withClose_)
        QDialog::reject();
}

}  // namespace shell
