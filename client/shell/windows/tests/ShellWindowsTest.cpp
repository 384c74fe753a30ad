/*
 * Drives the shell's windows under a live QApplication and checks their titles, sizes, window
 * flags, named child controls, keyboard handling and accessible names. Each test builds its window
 * directly and reaches controls through Child by object name. The login test wires a
 * TLoginPresenter to a manual message loop and a fake clock, so version answers and timer ticks
 * happen only when the test calls them. Saved settings, the sign-in context, the startup flags and
 * the message-box port are process-wide state: tests set what they depend on first, and the
 * message-box test restores the previous port. Screenshot writes PNG files only when an
 * environment variable names a folder.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <thread>

#include "client/core/SignInContext.h"
#include "client/core/tests/ShellFixture.h"
#include "client/shell/login/TLoginPresenter.h"
#include "client/shell/windows/MessageBoxWindows.h"
#include "client/shell/windows/TfmAbout.h"
#include "client/shell/windows/TfmNewVer.h"
#include "client/shell/windows/TfmSetup.h"
#include "client/shell/windows/TmForm.h"
#include "platform/ManualMessageLoop.h"
#include "tests/support/AccessibleControls.h"

using core::IniReadString;
using core::IniWriteString;
using core::kSectionBizAgent;
using core::SignInContext;
using core::StartupFlags;
using service::TAppUrlRequest;
using shell::BuildAboutModel;
using shell::MessageBoxWindows;
using shell::TfmAbout;
using shell::TfmNewVer;
using shell::TfmSetup;
using shell::TLoginPorts;
using shell::TLoginPresenter;
using shell::TmForm;

namespace {

// Saves a picture of the window when QUORVEL_SCREENSHOT_DIR names a folder.
void Screenshot(QWidget& w, const char* name) {
    // An unset or empty variable turns screenshots off, so ordinary runs write no files.
    const char* dir = std::getenv("QUORVEL_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    // mkpath also creates missing parent folders; the picture is saved as <dir>/<name>.png.
    QDir().mkpath(dir);
    w.grab().save(QString(dir) + "/" + name + ".png");
}

// Finds a descendant of type T by object name; a missing one is recorded as a failure carrying
// that name, and nullptr is returned to the caller.
template <class T>
T* Child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class ShellWindowsTest : public ShellFixture {};

// Seeds the saved company, user and remembered password, then follows the presenter from start-up
// through a failed version check, its countdown, a successful answer and a refused sign-in.
TEST_F(ShellWindowsTest, LoginWindowThroughItsStates) {
    IniWriteString(kSectionBizAgent, "Company", "demo");
    IniWriteString(kSectionBizAgent, "User", "agent1");
    IniWriteString(kSectionBizAgent, "LogPSW", "1");
    IniWriteString(kSectionBizAgent, "PSW", "1234");
    // Clears the startup flags so a countdown flag left by another test cannot leak in.
    StartupFlags() = {};
    // With the manual loop and the fake clock, nothing runs and no time passes unless the test
    // asks for it.
    platform::ManualMessageLoop loop;
    platform::FakeClock clock;
    TmForm form;
    TLoginPorts p;
    p.loop = &loop;
    p.view = &form;
    p.clock = &clock;
    // Both ports are no-ops, so no folder is touched and no request is sent.
    p.settleDataFolder = [] {};
    p.startRequest = [](TAppUrlRequest, const std::string&, platform::TargetHandle) {};
    TLoginPresenter presenter(std::move(p));
    form.show();
    EXPECT_EQ(form.windowTitle(), "用户登录");
    EXPECT_EQ(form.size(), QSize(427, 270));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // availableGeometry leaves out areas the desktop reserves, so the window is compared with the
    // usable area's centre.
    const QPoint offCentre =
        form.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 8);  // centred, give or take the frame
    EXPECT_EQ(Child<QLineEdit>(form, "eCompanyID")->text(), "demo");
    EXPECT_EQ(Child<QLineEdit>(form, "ePSW")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Child<QCheckBox>(form, "cbLogPSW")->isChecked());
    EXPECT_EQ(Child<QPushButton>(form, "btnLogin")->text(), "登   录");
    EXPECT_EQ(Child<QPushButton>(form, "btnCancel")->text(), "取  消");
    // StartUp begins the version check: the login button stays disabled and the countdown label
    // stays hidden until an answer arrives.
    presenter.StartUp();
    EXPECT_FALSE(Child<QPushButton>(form, "btnLogin")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(form, "slTick")->isHidden());
    Screenshot(form, "login-checking-version");

    // A negative state together with a network message produces the outside-network failure notice
    // and shows the countdown label.
    presenter.OnVersionAnswer(-1, "网络操作异常-1");
    EXPECT_EQ(Child<QLabel>(form, "lbLoginNotice")->text(), "连接外网失败-网络错误");
    EXPECT_TRUE(Child<QLabel>(form, "slTick")->isVisible());
    // Time moves only through the fake clock, and the tick reads it, so a single tick after 3000
    // ms is enough to change the label.
    clock.advance(3000);
    presenter.TimerTick();
    EXPECT_EQ(Child<QLabel>(form, "slTick")->text(), "7");
    Screenshot(form, "login-waiting-to-reconnect");

    // State 1 ends the wait: login is enabled, the countdown is hidden, its flag is cleared and
    // the window drops to the compact 254-pixel height.
    presenter.OnVersionAnswer(1, "");
    EXPECT_TRUE(Child<QPushButton>(form, "btnLogin")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(form, "slTick")->isHidden());
    EXPECT_FALSE(StartupFlags().countdown);
    EXPECT_EQ(form.height(), 254);
    Screenshot(form, "login-ready");
    // The refused sign-in is only photographed; its notice text is not asserted.
    presenter.OnSignInProgress(1004, "用户名或密码错误(1004).");
    Screenshot(form, "login-sign-in-refused");
    // close() would count as the cancel button, so the test uses CloseForGood instead.
    form.CloseForGood();
}

// There is no presenter here, so the OnLogin and OnCancel callbacks are counted directly.
TEST_F(ShellWindowsTest, LoginWindowWorksFromTheKeyboardAndReadsWithNames) {
    TmForm form;
    int logins = 0, cancels = 0;
    form.OnLogin = [&] { ++logins; };
    form.OnCancel = [&] { ++cancels; };
    form.show();
    // Every control must carry an accessible name; UnnamedControls lists any control that lacks
    // one.
    EXPECT_EQ(testsupport::UnnamedControls(form), std::vector<std::string>{});
    // Reads the accessible name that a screen reader gets for the named field.
    const auto name = [&](const char* field) {
        return QAccessible::queryAccessibleInterface(Child<QWidget>(form, field))
            ->text(QAccessible::Name);
    };
    EXPECT_EQ(name("eCompanyID"), "企业账号");
    EXPECT_EQ(name("eUserID"), "用户账号");
    EXPECT_EQ(name("ePSW"), "密码");
    EXPECT_EQ(name("btnLogin"), "登录");
    // Tab goes down the fields in their order.
    QWidget* company = Child<QWidget>(form, "eCompanyID");
    EXPECT_EQ(company->nextInFocusChain(), Child<QWidget>(form, "eUserID"));
    EXPECT_EQ(company->nextInFocusChain()->nextInFocusChain(), Child<QWidget>(form, "ePSW"));

    // Focuses the target first so the key arrives as it would from the keyboard, then delivers the
    // KeyPress synchronously.
    const auto press = [](QWidget* target, int key) {
        target->setFocus();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    form.SetLoginEnabled(false);  // the version check still runs
    // Return in the password field must not fire OnLogin while login is disabled.
    press(Child<QWidget>(form, "ePSW"), Qt::Key_Return);
    EXPECT_EQ(logins, 0);
    form.SetLoginEnabled(true);
    press(Child<QWidget>(form, "ePSW"), Qt::Key_Return);
    // Return in a field and keypad Enter on a check box each log in, which makes two logins.
    press(Child<QWidget>(form, "cbAutoLogin"), Qt::Key_Enter);
    EXPECT_EQ(logins, 2);
    press(Child<QWidget>(form, "btnCancel"), Qt::Key_Return);  // Enter on 取消 is 取消
    // Escape from any field cancels, so Return on the cancel button plus Escape make two cancels
    // and no extra login.
    press(company, Qt::Key_Escape);
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(cancels, 2);
    form.CloseForGood();
}

// Loads the first-run settings, checks the controls that follow the line-type radio buttons, then
// saves one invalid form and one valid form.
TEST_F(ShellWindowsTest, SettingsDialogLoadsSwitchesAndSaves) {
    TfmSetup setup;
    // The missing close button is checked below through the window flags.
    setup.SetCloseButton(false);
    setup.LoadSettings();
    setup.show();
    EXPECT_EQ(setup.windowTitle(), "vez设置");
    EXPECT_EQ(setup.size(), QSize(457, 408));
    EXPECT_FALSE(setup.windowFlags() & Qt::WindowCloseButtonHint);
    // With sRBDirLine checked, sEExtLength, sCombPrefix and sCombCIDPrefix start disabled;
    // checking sRBExtLine enables all three.
    EXPECT_TRUE(Child<QRadioButton>(setup, "sRBDirLine")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(setup, "sELocTelLength")->text(), "8");
    EXPECT_EQ(Child<QComboBox>(setup, "sCombCIDPrefix")->currentText(), "9");
    EXPECT_TRUE(Child<QCheckBox>(setup, "cbLog")->isChecked());
    for (const char* name : {"sEExtLength", "sCombPrefix", "sCombCIDPrefix"})
        EXPECT_FALSE(Child<QWidget>(setup, name)->isEnabled()) << name;
    Screenshot(setup, "settings-first-run");

    // Escape does not leave the first-run dialog.
    setup.reject();
    EXPECT_TRUE(setup.isVisible());

    Child<QRadioButton>(setup, "sRBExtLine")->setChecked(true);
    for (const char* name : {"sEExtLength", "sCombPrefix", "sCombCIDPrefix"})
        EXPECT_TRUE(Child<QWidget>(setup, name)->isEnabled()) << name;
    Child<QLineEdit>(setup, "sEExtLength")->setText("4");
    // A non-integer value makes SaveSettings fail and keeps the dialog open, with exactly one
    // message box that names both the field and the value.
    Child<QLineEdit>(setup, "sELocTelLength")->setText("abc");
    EXPECT_FALSE(setup.SaveSettings());
    EXPECT_TRUE(setup.isVisible());
    ASSERT_EQ(box->texts().size(), 1u);
    EXPECT_EQ(box->texts()[0], "本地固话长度 'abc' 不是有效的整数。");
    EXPECT_EQ(testsupport::UnnamedControls(setup), std::vector<std::string>{});
    EXPECT_TRUE(Child<QPushButton>(setup, "btnSaveIni")->isDefault());  // Enter saves
    Screenshot(setup, "settings-extension-line");

    Child<QLineEdit>(setup, "sELocTelLength")->setText("8");
    Child<QComboBox>(setup, "sCombCIDPrefix")->setCurrentIndex(0);  // the blank item
    EXPECT_TRUE(setup.SaveSettings());
    EXPECT_FALSE(setup.isVisible());
    // "1" is the value stored for the sRBExtLine choice.
    EXPECT_EQ(IniReadString(kSectionBizAgent, "LineType", ""), "1");
    EXPECT_EQ(IniReadString(kSectionBizAgent, "ExtNoLen", ""), "4");
    EXPECT_EQ(IniReadString(kSectionBizAgent, "PrefixCID", "<none>"), "");

    setup.SetCloseButton(true);
    EXPECT_TRUE(setup.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(ShellWindowsTest, AboutWindowShowsTheVersionAndTheContext) {
    // Resets the shared sign-in context so fields set by earlier tests do not show.
    SignInContext() = {};
    SignInContext().EnterpriseName = "演示企业";
    SignInContext().FirstApp().AppName = "演示应用";
    SignInContext().FirstApp().LoginUrl = "http://127.0.0.1/Home";
    SignInContext().Provider = {"Quorvel 云呼叫中心", "http://provider/"};
    // The constructor's version fills sVer, and Fill fills the context labels; the unfilled window
    // below still shows its version.
    TfmAbout about(platform::TFileVersion{2, 3, 0, 15});
    about.Fill(BuildAboutModel(platform::TFileVersion{2, 3, 0, 15}));
    about.show();
    EXPECT_EQ(about.windowTitle(), "关于");
    EXPECT_EQ(about.size(), QSize(422, 243));
    EXPECT_EQ(Child<QLabel>(about, "sVer")->text(), "Ver 2.3.0.15");
    EXPECT_EQ(Child<QLabel>(about, "lbEnterpriseName")->text(), "演示企业");
    EXPECT_TRUE(Child<QLabel>(about, "lbAppName")->text().contains("演示应用"));
    EXPECT_EQ(Child<QLabel>(about, "lbSales")->toolTip(), "http://provider/");
    // The links are reached with Tab.
    for (const char* link : {"lbAppName", "lbSales", "sWebLabel1", "sWebLabel2"})
        EXPECT_TRUE(Child<QLabel>(about, link)->focusPolicy() & Qt::TabFocus) << link;
    Screenshot(about, "about");

    // This program carries the build's version note.
    TfmAbout own(platform::ProgramVersion());
    EXPECT_EQ(Child<QLabel>(own, "sVer")->text(), "Ver " QUORVEL_TEST_PROJECT_VERSION);

    // A program file without a version note, and no provider yet.
    SignInContext() = {};
    // A program file with no version note reads as all zeros.
    TfmAbout bare(platform::ReadFileVersion("/bin/true"));
    // An empty context leaves both the sales label and its tooltip empty, with no placeholder.
    bare.Fill(BuildAboutModel({}));
    EXPECT_EQ(Child<QLabel>(bare, "sVer")->text(), "Ver 0.0.0.0");
    EXPECT_EQ(Child<QLabel>(bare, "lbSales")->text(), "");
    EXPECT_EQ(Child<QLabel>(bare, "lbSales")->toolTip(), "");
}

// Shows two documents in turn; the window keeps only the later one and hands it to OnUpgrade when
// btnUpgrade is clicked.
TEST_F(ShellWindowsTest, NewVersionWindowSitsAtTheBottomRight) {
    TfmNewVer w;
    std::string upgraded;
    w.OnUpgrade = [&](const std::string& doc) { upgraded = doc; };
    w.ShowDocument("{\"State\":1000}");
    w.ShowDocument("{\"State\":1000,\"n\":2}");  // a later document replaces the first
    EXPECT_EQ(w.windowTitle(), "版本升级提示");
    EXPECT_EQ(w.size(), QSize(279, 114));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // frameGeometry includes the title bar and borders, so it is the outer corner, not the client
    // area, that meets the usable area's bottom right.
    EXPECT_EQ(w.frameGeometry().bottomRight(), area.bottomRight()) << "the frame's corner";
    Child<QPushButton>(w, "btnUpgrade")->click();
    EXPECT_EQ(upgraded, "{\"State\":1000,\"n\":2}");
    Screenshot(w, "new-version");
}

// Two ShowNewVersion calls must reuse a single fmNewVer window, and its button must report the
// second document.
TEST_F(ShellWindowsTest, LoginWindowKeepsOneNewVersionWindow) {
    TmForm form;
    std::vector<std::string> upgrades;
    form.OnUpgrade = [&](const std::string& doc) { upgrades.push_back(doc); };
    form.ShowNewVersion("first");
    form.ShowNewVersion("second");
    const auto windows = QApplication::topLevelWidgets();
    const auto count = std::count_if(windows.begin(), windows.end(), [](QWidget* w) {
        return w->objectName() == "fmNewVer" && w->isVisible();
    });
    EXPECT_EQ(count, 1);
    // Clicks every window named fmNewVer, hidden ones included, so a second window still wired to
    // OnUpgrade would add a second entry.
    for (QWidget* w : windows) {
        if (w->objectName() == "fmNewVer")
            Child<QPushButton>(*w, "btnUpgrade")->click();
    }
    EXPECT_EQ(upgrades, std::vector<std::string>{"second"});
    form.CloseForGood();
}

// Installs MessageBoxWindows as the message-box port, shows boxes from a worker thread, and checks
// that a text already on screen is not opened a second time.
TEST_F(ShellWindowsTest, MessageBoxesComeFromAnyThreadAndARepeatedTextOnlyOnce) {
    auto boxes = std::make_shared<MessageBoxWindows>();
    // The previous port is kept and put back at the end, so other tests keep theirs.
    const auto previous = platform::SetMessageBoxPort(boxes);
    // Texts of the visible message boxes, sorted so the comparison does not depend on window
    // order.
    const auto visibleBoxes = [] {
        std::vector<std::string> texts;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                texts.push_back(box->text().toStdString());
        std::sort(texts.begin(), texts.end());
        return texts;
    };

    // Fifty copies of one text and a single other text, all sent from another thread.
    std::thread worker([] {
        for (int i = 0; i < 50; ++i)
            platform::ShowMessageBox("磁盘已满");  // a fault that repeats
        platform::ShowMessageBox("网络错误");
    });
    worker.join();
    // The boxes become visible only once this thread processes its events after the join.
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleBoxes(), (std::vector<std::string>{"磁盘已满", "网络错误"}));
    // Two boxes were opened, not 51, because repeats of a text already on screen are dropped.
    EXPECT_EQ(boxes->openCount(), 2);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->text() == "磁盘已满") {
            EXPECT_TRUE(box->isModal());
            Screenshot(*box, "message-box");
            // OK closes the box; DeferredDelete events are then flushed so the closed box is gone
            // before the next check.
            box->button(QMessageBox::Ok)->click();
        }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(visibleBoxes(), std::vector<std::string>{"网络错误"});

    // Closed, the same text is shown again the next time; on this thread at once.
    platform::ShowMessageBox("磁盘已满");
    EXPECT_EQ(visibleBoxes(), (std::vector<std::string>{"磁盘已满", "网络错误"}));
    platform::SetMessageBoxPort(previous);
}

}  // namespace

// The QApplication must exist before any test builds a widget; InitGoogleTest takes the gtest
// flags from the command line.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
