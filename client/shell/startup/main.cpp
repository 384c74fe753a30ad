// quorvel: the desktop client.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "client/callwindows/windows/TfmWarnFactory.h"
#include "client/core/TxtLog.h"
#include "client/service/WindowMessages.h"
#include "client/shell/startup/ClientComposition.h"
#include "client/shell/startup/KeychainPasswords.h"
#include "client/shell/startup/MainWindowSeam.h"
#include "client/shell/startup/ProgramOptions.h"
#include "client/shell/startup/TDesktopShell.h"
#include "client/shell/startup/TerminationSignals.h"
#include "client/shell/windows/MessageBoxWindows.h"
#include "client/shell/windows/TaskbarEntries.h"
#include "client/webhost/windows/BrowserEngine.h"
#include "platform/FileVersion.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtPeriodicTimer.h"
#include "platform/qt/QtTranslations.h"

using callwindows::TfmWarnFactory;
using core::LogRun;
using core::LogWarn;
using core::SetProcessLog;
using core::TTxtLog;
using service::WM_SHOW_MAIN;
using shell::ChooseQtPlatform;
using shell::CreateMainWindow;
using shell::KeychainPasswords;
using shell::MessageBoxWindows;
using shell::MustDisableBrowserSandbox;
using shell::ParseProgramOptions;
using shell::TaskbarEntries;
using shell::TClientComposition;
using shell::TDesktopShell;
using shell::TerminationSignals;
using shell::TMainWindow;
using shell::TProgramOptions;
using shell::UsageText;

namespace {

// A later start hands the running client a number to dial (text: the number).
constexpr unsigned WM_DIAL_NUMBER = WM_SHOW_MAIN + 1;

// For the start-up timing program and the program's tests: with
// QUORVEL_REPORT_SHOWN set, a line on standard output when the login window has
// been shown and another when the main window has taken over; with the value
// "exit" the program then leaves.
void ReportProgress(TDesktopShell& shell, QObject& owner) {
    const char* report = std::getenv("QUORVEL_REPORT_SHOWN");
    if (!report || !*report)
        return;
    const bool exit = std::string(report) == "exit";
    QTimer::singleShot(0, &owner, [&shell] {
        std::fprintf(stdout, "quorvel: login window shown\n");
        std::fflush(stdout);
    });
    auto* poll = new QTimer(&owner);
    QObject::connect(poll, &QTimer::timeout, &owner, [&shell, poll, exit] {
        if (!shell.Presenter().HandedOver())
            return;
        poll->stop();
        std::fprintf(stdout, "quorvel: main window shown\n");
        std::fflush(stdout);
        if (exit)
            shell.ExitProgram();
    });
    poll->start(5);
}

}  // namespace

int main(int argc, char** argv) {
    const TProgramOptions options =
        ParseProgramOptions(std::vector<std::string>(argv, argv + argc));
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "quorvel " << platform::ProgramVersion().text() << "\n";
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "quorvel: " << options.error << "\n" << UsageText();
        return 2;
    }

    // Before the application object: the display platform and the browser sandbox.
    const std::string forcedPlatform = ChooseQtPlatform(
        std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
    if (!forcedPlatform.empty())
        setenv("QT_QPA_PLATFORM", forcedPlatform.c_str(), 1);
    const bool sandboxOff =
        MustDisableBrowserSandbox(geteuid(), std::getenv("QTWEBENGINE_DISABLE_SANDBOX"));
    if (sandboxOff)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // A second start asks the first to come forward, or hands it the number to dial, and
    // ends: no window, no log.
    platform::TSingleInstance guard;
    if (guard.Claim(1000, options.dial.value_or(std::string())) ==
        platform::TSingleInstance::Outcome::OtherRunning) {
        if (!options.dial || guard.answered())
            return 0;
        std::cerr << "quorvel: 正在运行的客户端没有应答，号码 " << *options.dial << " 未交出\n";
        return 1;
    }

    webhost::PrepareBrowserEngine();  // the "dcef" scheme, before the application object
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorvel.Quorvel"));
    app.setQuitOnLastWindowClosed(false);
    TaskbarEntries taskbarEntries;
    app.installEventFilter(&taskbarEntries);
    // Message boxes are windows from here on; after the loop, standard error again.
    struct MessageBoxesInstalled {
        MessageBoxesInstalled() {
            platform::SetMessageBoxPort(std::make_shared<MessageBoxWindows>());
        }
        ~MessageBoxesInstalled() { platform::SetMessageBoxPort(nullptr); }
    } messageBoxes;
    TTxtLog log;
    log.LogName = "RodiZerad";
    log.LogDir = "Log";
    SetProcessLog(&log);
    // The interface is Chinese: so are Qt's standard buttons and edit menus.
    const std::vector<std::string> missingTranslations =
        platform::InstallQtTranslations(app, "zh_CN");

    int status = 0;
    {
        platform::QtMessageLoop loop;
        TfmWarnFactory notificationWindows(loop);
        TClientComposition composition(
            {&loop, [] { return std::make_unique<platform::QtPeriodicTimer>(); },
             &notificationWindows, std::string(), true});
        KeychainPasswords passwords;
        TDesktopShell shell(loop, &passwords);  // the login window: "[RUN] 启动"
        LogRun("界面平台: " + QApplication::platformName().toStdString());
        webhost::ChooseBrowserCompositing();
        if (sandboxOff)
            LogWarn("以 root 身份运行: 浏览器沙箱已关闭 (QTWEBENGINE_DISABLE_SANDBOX=1)");
        if (!guard.problem().empty())
            LogWarn("单实例保护未启用: " + guard.problem());
        for (const std::string& file : missingTranslations)
            LogWarn("缺少 Qt 的中文翻译 " + file +
                    ": 标准按钮和编辑菜单显示英文 (软件包 qt6-translations-l10n)");

        TMainWindow main = CreateMainWindow(composition.Agent(), shell, loop,
                                            [&composition] { composition.Shutdown(); });
        shell.SetMainWindow(main.window, main.widget);
        // Cancel, a termination signal or the end of the session: the main window's "退出".
        shell.OnShutdown = [&] {
            main.Exit();
            composition.Shutdown();
        };

        platform::MessageTarget secondStart(loop, [&](platform::Message& m) {
            if (m.number == WM_DIAL_NUMBER)
                main.RequestDial(m.text());
            else
                shell.BringForward();
        });
        guard.Listen(secondStart.handle(), WM_SHOW_MAIN, WM_DIAL_NUMBER);
        if (options.dial)
            main.RequestDial(*options.dial);  // waits for the sign-in
        TerminationSignals terminationSignals([&] {
            LogRun("收到结束信号");
            shell.ExitProgram();
        });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, [&] {
            LogRun("桌面会话结束");
            shell.ExitProgram();
        });

        shell.StartUp();
        ReportProgress(shell, app);
        status = app.exec();
        shell.ExitProgram();
    }
    SetProcessLog(nullptr);
    return status;
}
