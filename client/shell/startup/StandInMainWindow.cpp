/*
 * Builds a plain window with four command buttons above a read-only log, and implements the
 * main-window interface by driving the agent directly. The constructor hooks the agent's event and
 * show callbacks, so every agent event lands in the log, and sign-in events also reach the
 * listener stored by SetSignInListener. The login, menu and popup steps take their data from the
 * first app of the shared sign-in context. Exit requests from the button and from the window frame
 * both go to OnExit.
 */
#include "client/shell/startup/StandInMainWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/shell/SignInContext.h"
#include "platform/Text.h"
#include "platform/qt/ForceForeground.h"

StandInMainWindow::StandInMainWindow(TRodiZerad& agent, IShellActions& shell)
    : agent_(agent), shell_(shell) {
    setObjectName("fmContainer");
    setWindowTitle("Quorvel");
    resize(720, 480);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName("memoLog");
    log_->setReadOnly(true);
    auto* commands = new QHBoxLayout;
    // Each pair is a button caption and the action its click runs; the buttons appear in this
    // order, to the left of a stretch.
    const std::pair<const char*, std::function<void()>> items[] = {
        {"检查新版本",
         [this] {
             // The start-up flag lives in shared state that TDesktopShell::StartUp resets; here it
             // is cleared before the shell begins the check.
             StartupFlags().startUp = false;
             shell_.StartVersionCheck();
         }},
        {"系统配置",
         [this] {
             shell_.ShowSettingsDialog();
             // The settings dialog is modal, so the reload runs after it closes; the agent then
             // takes the host and port the shell reports at that point.
             agent_.ReloadSettings();
             agent_.Host = shell_.ServiceHost();
             agent_.Port = shell_.ServicePort();
         }},
        {"关于",
         [this] {
             // The window stays hidden while the modal about window is open and is shown again
             // once it returns.
             hide();
             shell_.ShowAboutWindow();
             show();
         }},
        {"退出",
         [this] {
             if (OnExit)
                 OnExit();
         }},
    };
    for (const auto& [caption, action] : items) {
        auto* b = new QPushButton(caption, this);
        // The lambdas capture this; the buttons are children of the window, so their connections
        // end with it.
        connect(b, &QPushButton::clicked, this, action);
        commands->addWidget(b);
    }
    commands->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(log_);

    // Every event is logged as "Event <evt> <i> <s>"; only kEvtSignIn events also go to the
    // listener, and only once one is set.
    agent_.OnDevEvent = [this](int evt, int i, const std::string& s) {
        AppendLogLine("Event " + std::to_string(evt) + " " + std::to_string(i) + " " + s);
        if (evt == kEvtSignIn && listener_)
            listener_(i, s);
    };
    agent_.OnShowMain = [this] { ShowMainWindow(); };
}

void StandInMainWindow::SetSignInListener(SignInListener listener) {
    listener_ = std::move(listener);
}

void StandInMainWindow::PrepareAgent(const std::string& host, int port) {
    agent_.InitAgent();
    agent_.Host = host;
    agent_.Port = port;
    agent_.SetWarnEnabled(true);
}

void StandInMainWindow::SetEnterpriseNickName(const std::string& nickName) {
    agent_.EnterpriseName = nickName;
}

void StandInMainWindow::LoginAgent(const std::string& userAccount, const std::string& password) {
    const TSignInContext& c = SignInContext();
    // AgentID is converted with 0 as its default. Any result other than 1 counts as a login that
    // was not sent, and the listener gets that code along with a message that carries it.
    const int started = agent_.SetLoginEx(c.FirstApp().AppId, platform::StrToIntDef(c.AgentID, 0),
                                          userAccount, c.Organization, c.UserName, password);
    if (started != 1 && listener_)
        listener_(started, "坐席登录未发出(" + std::to_string(started) + ")");
}

void StandInMainWindow::PrepareAppMenus() {
    // Writes one log line for each menu of the first app in the sign-in context.
    for (const auto& m : SignInContext().FirstApp().Menus)
        AppendLogLine("菜单: " + m.MenuName);
}

void StandInMainWindow::PreparePopups() {
    AppendLogLine("弹屏地址: " + SignInContext().FirstApp().RingUrl);
}

void StandInMainWindow::ShowMainWindow() {
    // The agent's OnShowMain callback, set in the constructor, also comes here.
    platform::ForceForeground(this);
}

void StandInMainWindow::ResumeConnectivityMonitor() {}

void StandInMainWindow::OpenInitialPopup() {}

void StandInMainWindow::AppendLogLine(const std::string& line) {
    log_->appendPlainText(QString::fromStdString(line));
}

void StandInMainWindow::closeEvent(QCloseEvent* event) {
    // The close is refused, so the window stays; quitting is left to OnExit, the same path the
    // "退出" button takes.
    event->ignore();
    if (OnExit)
        OnExit();
}
