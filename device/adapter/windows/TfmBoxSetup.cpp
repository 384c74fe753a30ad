/*
 * This builds the fixed-layout setup dialog and runs a two-phase hook-voltage measurement.
 * runMeasurement asks through confirm_, starts the host's line-voltage reading, and pumps events
 * in waitForSamples while voltageSample stores each value in samples_ and plots it; phase_ limits
 * how many it accepts. The averages and a suggested threshold are then shown, and saveSuggestion
 * writes the suggestion to the box settings file. The host is held as a pointer that detachHost
 * clears, and every step after events are pumped rechecks that the dialog and host still exist.
 */
#include "device/adapter/windows/TfmBoxSetup.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include "device/adapter/BoxSettingsFile.h"
#include "device/adapter/DvsSettings.h"
#include "device/adapter/SetupTexts.h"
#include "device/adapter/windows/DrawBox.h"
#include "device/adapter/windows/PendrelMessageBox.h"
#include "platform/qt/QtText.h"

namespace pendrel {

namespace {

// The designed layout: the voltage group on top, Panel1 below it, the log last.
constexpr int kGroupBox1Height = 200;
constexpr int kPanel1Height = 64;
constexpr int kDesignedLogHeight = 155;  // 200 + 64 + 155 = 419
// Phase 0 fills slots 0 to 4.
constexpr int kOffHookSamples = 5;
// This is a total, not the on-hook count: phase 1 goes on filling up to slot 9.
constexpr int kAllSamples = 10;

QString Utf8(const char* s) {
    return QString::fromUtf8(s);
}

// Ok is the default button, and any result other than Ok counts as refusal.
bool AskWithQuestionBox(const QString& caption, const QString& text) {
    return QMessageBox::question(nullptr, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

QLineEdit* ReadOnlyField(QWidget* parent, const char* name, int y) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setGeometry(112, y, 56, 22);
    return e;
}

QLabel* FieldLabel(QWidget* parent, const char* name, int y) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(10, y, 100, 22);
    return l;
}

}  // namespace

// confirm_ starts as the question box, and setConfirmation can replace it.
TfmBoxSetup::TfmBoxSetup(TSetupHost& host) : host_(&host), confirm_(AskWithQuestionBox) {
    setObjectName("fmSetup");
    // Closing this dialog never ends the application, even if it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    buildControls();

    // The log's designed height is taken before the first toggle hides it, because toggleLog needs
    // it to grow the dialog again.
    logHeight_ = moLog_->height();
    toggleLog();
    cbAGC_->setChecked(host_->agcSetting());
    btnSave_->hide();
    // This is read only here; after this, only a successful saveSuggestion changes the field.
    eVol_->setText(QString::number(ReadHookOffVoltage()));
}

TfmBoxSetup::~TfmBoxSetup() = default;

void TfmBoxSetup::buildControls() {
    groupBox1_ = new QGroupBox(this);
    groupBox1_->setObjectName("GroupBox1");
    groupBox1_->setGeometry(0, 0, kClientWidth, kGroupBox1Height);
    lbVol_ = FieldLabel(groupBox1_, "lbVol", 24);
    eVol_ = ReadOnlyField(groupBox1_, "eVol", 24);
    lbVOffhook_ = FieldLabel(groupBox1_, "lbVOffhook", 56);
    eVOffhook_ = ReadOnlyField(groupBox1_, "eVOffhook", 56);
    lbVOnHook_ = FieldLabel(groupBox1_, "lbVOnHook", 88);
    eVOnHook_ = ReadOnlyField(groupBox1_, "eVOnHook", 88);
    lbVolNew_ = FieldLabel(groupBox1_, "lbVolNew", 120);
    eVolNew_ = ReadOnlyField(groupBox1_, "eVolNew", 120);
    // Each caption names its read-only field for screen readers.
    lbVol_->setBuddy(eVol_);
    lbVOffhook_->setBuddy(eVOffhook_);
    lbVOnHook_->setBuddy(eVOnHook_);
    lbVolNew_->setBuddy(eVolNew_);
    drawBox_ = new TDrawBox(groupBox1_);
    drawBox_->setGeometry(180, 20, 233, 170);
    // The plot starts navy, so an unused plot matches a cleared one.
    drawBox_->fill(kPlotBackground);
    drawBox_->setAccessibleName(QString::fromUtf8("电压曲线"));
    btnTest_ = new QPushButton(groupBox1_);
    btnTest_->setObjectName("btnTest");
    btnTest_->setDefault(true);
    btnTest_->setGeometry(10, 158, 76, 28);
    btnSave_ = new QPushButton(groupBox1_);
    btnSave_->setObjectName("btnSave");
    btnSave_->setGeometry(92, 158, 76, 28);

    panel1_ = new QFrame(this);
    panel1_->setObjectName("Panel1");
    panel1_->setGeometry(0, kGroupBox1Height, kClientWidth, kPanel1Height);
    groupBox2_ = new QGroupBox(QStringLiteral("AGC"), panel1_);
    groupBox2_->setObjectName("GroupBox2");
    groupBox2_->setGeometry(6, 4, 140, 56);
    cbAGC_ = new QCheckBox(groupBox2_);
    cbAGC_->setObjectName("cbAGC");
    cbAGC_->setGeometry(10, 24, 124, 22);
    groupBox3_ = new QGroupBox(panel1_);
    groupBox3_->setObjectName("GroupBox3");
    groupBox3_->setGeometry(152, 4, 265, 56);
    cbLog_ = new QCheckBox(groupBox3_);
    cbLog_->setObjectName("cbLog");
    cbLog_->setGeometry(10, 24, 160, 22);
    btnShowLog_ = new QPushButton(groupBox3_);
    btnShowLog_->setObjectName("btnShowLog");
    btnShowLog_->setGeometry(178, 20, 78, 28);

    moLog_ = new QPlainTextEdit(this);
    moLog_->setObjectName("moLog");
    moLog_->setAccessibleName(QString::fromUtf8("日志"));
    moLog_->setReadOnly(true);
    moLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    moLog_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    moLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The log sits under the panel at y 264 and is the only part toggleLog hides.
    moLog_->setGeometry(0, kGroupBox1Height + kPanel1Height, kClientWidth, kDesignedLogHeight);
    logMenu_ = new QMenu(moLog_);
    QAction* clear = logMenu_->addAction(QString::fromUtf8("清除"));
    clear->setObjectName("N1");
    // The menu is a child of the log, and its clear action (N1) empties the log directly.
    connect(clear, &QAction::triggered, moLog_, &QPlainTextEdit::clear);
    // A right-click emits a point in the log's own coordinates, which is mapped to screen
    // coordinates for popup.
    moLog_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(moLog_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { logMenu_->popup(moLog_->mapToGlobal(at)); });

    connect(btnTest_, &QPushButton::clicked, this, [this] { runMeasurement(); });
    connect(btnSave_, &QPushButton::clicked, this, [this] { saveSuggestion(); });
    connect(btnShowLog_, &QPushButton::clicked, this, [this] { toggleLog(); });
    // clicked fires only on user clicks, so setChecked in the constructor and showPanel never
    // writes the setting.
    connect(cbAGC_, &QCheckBox::clicked, this, [this](bool checked) { onAgcClicked(checked); });

    // The dialog starts at the full 419; the constructor's toggleLog then shrinks it.
    setFixedSize(kClientWidth, kGroupBox1Height + kPanel1Height + kDesignedLogHeight);
}

// This returns early when the language is unchanged, so calling it again with the same value never
// refreshes texts or fonts.
void TfmBoxSetup::setLang(int lang) {
    if (lang == lang_) {
        return;
    }
    lang_ = lang;
    const TSetupTexts& t = SetupTexts(lang);
    const QString family = Utf8(t.fontFamily);
    auto setFamily = [&family](QWidget* w) {
        QFont f = w->font();
        f.setFamily(family);
        w->setFont(f);
    };
    for (QWidget* w : findChildren<QLabel*>()) {
        setFamily(w);
    }
    for (QWidget* w : findChildren<QGroupBox*>()) {
        setFamily(w);
    }
    for (QWidget* w : findChildren<QCheckBox*>()) {
        setFamily(w);
    }
    for (QWidget* w : findChildren<QPushButton*>()) {
        setFamily(w);
    }
    setWindowTitle(Utf8(t.caption));
    groupBox1_->setTitle(Utf8(t.voltageGroup));
    lbVol_->setText(Utf8(t.currentLabel));
    lbVOffhook_->setText(Utf8(t.offHookLabel));
    lbVOnHook_->setText(Utf8(t.onHookLabel));
    lbVolNew_->setText(Utf8(t.suggestedLabel));
    btnTest_->setText(Utf8(t.testButton));
    btnSave_->setText(Utf8(t.saveButton));
    cbAGC_->setText(Utf8(t.agcBox));
    groupBox3_->setTitle(Utf8(t.logGroup));
    cbLog_->setText(Utf8(t.logBox));
    // The toggle button's text follows the log's current state, not the language's default.
    btnShowLog_->setText(Utf8(logShown() ? t.showLogOpenText : t.showLogClosedText));
}

// The height is measured from the widgets: 200 + 64 = 264.
int TfmBoxSetup::heightWithoutLog() const {
    return panel1_->height() + groupBox1_->height();
}

void TfmBoxSetup::toggleLog() {
    // A logTag_ of 1 means this call shows the log; each call flips it between 0 and 1.
    const bool show = logTag_ == 1;
    logTag_ = 1 - logTag_;
    const TSetupTexts& t = SetupTexts(lang_);
    if (show) {
        btnShowLog_->setText(Utf8(t.showLogOpenText));
        moLog_->show();
        setFixedSize(kClientWidth, heightWithoutLog() + logHeight_);
    } else {
        btnShowLog_->setText(Utf8(t.showLogClosedText));
        moLog_->hide();
        setFixedSize(kClientWidth, heightWithoutLog());
    }
}

void TfmBoxSetup::setAgcBox(bool on) {
    cbAGC_->setChecked(on);
}

void TfmBoxSetup::onAgcClicked(bool checked) {
    // A click that matches the stored setting writes nothing.
    if (host_ == nullptr || checked == host_->agcSetting()) {
        return;
    }
    if (!host_->changeAgc(checked)) {
        ShowPendrelMessage("AGC: " + DvsSettingsFile() + " cannot be written");
    }
}

bool TfmBoxSetup::deviceLogEnabled() const {
    return cbLog_->isChecked();
}

void TfmBoxSetup::addLogLine(const std::string& line) {
    moLog_->appendPlainText(platform::ToQString(line));
}

// The AGC box is resynced from the host and Save is hidden, and this runs each time the panel is
// reopened.
void TfmBoxSetup::showPanel() {
    if (host_ != nullptr) {
        cbAGC_->setChecked(host_->agcSetting());
    }
    btnSave_->hide();
    show();
    raise();
    activateWindow();
}

void TfmBoxSetup::showEvent(QShowEvent* event) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The dialog is centred on the primary screen's available area each time it is shown.
        move(area.center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TfmBoxSetup::voltageSample(int value) {
    // The limit is 5 in phase 0, 10 in phase 1 and 0 otherwise, so any sample outside a phase is
    // dropped. count_ carries over between phases: after 3 off-hook samples, the on-hook ones fill
    // slots 3 to 9.
    const int limit = phase_ == 0 ? kOffHookSamples : phase_ == 1 ? kAllSamples : 0;
    if (count_ >= limit) {
        return;
    }
    samples_[count_] = value;
    // Index 0 passes 0 as its previous value, but plotSample draws no line there.
    drawBox_->plotSample(count_, value, count_ > 0 ? samples_[count_ - 1] : 0);
    ++count_;
}

bool TfmBoxSetup::confirm(const char* caption, const char* text) {
    // With no callback set, every question counts as refused.
    return confirm_ ? confirm_(Utf8(caption), Utf8(text)) : false;
}

bool TfmBoxSetup::waitForSamples(int target) {
    QElapsedTimer started;
    started.start();
    QPointer<TfmBoxSetup> alive(this);
    // This returns true when the target is reached or the time runs out. Elapsed time is compared
    // in whole seconds, so the wait ends at kPhaseMilliseconds rounded down to a multiple of 1000.
    while (count_ < target && started.elapsed() / 1000 < kPhaseMilliseconds / 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents can run handlers that delete the dialog or detach the host. Only then does
        // this return false, before touching members.
        if (alive.isNull() || host_ == nullptr) {
            return false;
        }
        // A short sleep keeps the loop from spinning the processor between event batches.
        QThread::msleep(5);
    }
    return true;
}

void TfmBoxSetup::runMeasurement() {
    // measuring_ keeps the measurement from starting again while one is waiting in processEvents.
    if (measuring_ || host_ == nullptr) {
        return;
    }
    QPointer<TfmBoxSetup> alive(this);
    measuring_ = true;
    btnTest_->setEnabled(false);
    btnSave_->hide();
    // The plot is cleared before the first question, so even a measurement cancelled at once
    // leaves a blank navy plot.
    drawBox_->fill(kPlotBackground);
    count_ = 0;
    // phase_ stays -1 while a question is open, so samples arriving then are dropped.
    phase_ = -1;
    const TSetupTexts& t = SetupTexts(lang_);

    // finish captures alive by reference and is called only within this function. It touches
    // members only if the dialog still exists.
    auto finish = [this, &alive] {
        if (alive.isNull()) {
            return;
        }
        phase_ = -1;
        measuring_ = false;
        btnTest_->setEnabled(true);
    };
    auto stillAttached = [this, &alive] { return !alive.isNull() && host_ != nullptr; };

    // confirm may run a modal event loop, so the dialog and host are checked again afterwards.
    if (!confirm(t.offHookConfirmCaption, t.offHookConfirmText) || !stillAttached()) {
        finish();
        return;
    }
    host_->startReadLineVoltage();
    phase_ = 0;
    const bool offHookDone = waitForSamples(kOffHookSamples);
    if (!offHookDone) {
        finish();
        return;
    }
    host_->stopReadLineVoltage();
    // This always averages slots 0 to 4 and divides by 5. After a timed-out phase it includes
    // values left from an earlier run: (1+2+3+16+18)/5 = 8.
    eVOffhook_->setText(
        QString::number((samples_[0] + samples_[1] + samples_[2] + samples_[3] + samples_[4]) / 5));
    // Samples that arrive during the on-hook question are dropped.
    phase_ = -1;

    if (!confirm(t.onHookConfirmCaption, t.onHookConfirmText) || !stillAttached()) {
        finish();
        return;
    }
    host_->startReadLineVoltage();
    phase_ = 1;
    if (!waitForSamples(kAllSamples)) {
        finish();
        return;
    }
    host_->stopReadLineVoltage();
    eVOnHook_->setText(
        QString::number((samples_[5] + samples_[6] + samples_[7] + samples_[8] + samples_[9]) / 5));
    // All ten slots are summed and divided with integer truncation: (70 + 220) / 10 = 29.
    int sum = 0;
    for (int v : samples_) {
        sum += v;
    }
    suggested_ = sum / kAllSamples;
    eVolNew_->setText(QString::number(suggested_));
    // Save appears only after both phases complete.
    btnSave_->show();
    finish();
}

void TfmBoxSetup::saveSuggestion() {
    // On success eVol shows the new value without rereading the file; on failure eVol keeps its
    // old value and a message is shown.
    if (WriteHookOffVoltage(suggested_)) {
        eVol_->setText(QString::number(suggested_));
    } else {
        ShowPendrelMessage(BoxSettingsFile() + " cannot be written");
    }
}

void TfmBoxSetup::detachHost() {
    // After this, runMeasurement returns at once and a running wait stops at its next check.
    host_ = nullptr;
}

}  // namespace pendrel
