/*
 * Starts the demo service and fills the process-wide sign-in context with a seeded enterprise
 * whose application addresses point at that service. It then builds the main window on this agent,
 * shell and Qt loop. SignIn runs the window's sign-in steps in a fixed order, and WaitReady and
 * WaitUntil pump the Qt event loop until a pop-up reports ready or the time runs out. The window
 * is built only after the context and the service host are set, and it is released before the
 * service stops.
 */
#include "client/webhost/tools/DemoSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <stdexcept>

#include "client/core/Configuration.h"
#include "client/core/SignInContext.h"
#include "platform/qt/QtPeriodicTimer.h"

using core::IMainWindow;
using core::ServiceHostPort;
using core::SetDataFolder;
using core::SignInContext;
using core::TAppInfo;
using core::TSignInContext;

namespace webhost::demo_session {

// Events are processed for at most 10 ms per pass. done() is asked once more at the end, so a
// condition met just as time runs out still counts; with a zero timeout it is only asked.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

DemoSession::DemoSession(const std::string& dataFolder) {
    SetDataFolder(dataFolder);
    demo::DemoServiceOptions options;
    options.port = 0;
    options.dbPath = ":memory:";
    options.dataDir = dataFolder;
    service_ = std::make_unique<demo::DemoService>(options);
    std::string error;
    // A service that fails to start makes the constructor throw, carrying the service's error
    // text.
    if (!service_->start(error))
        throw std::runtime_error("demo service: " + error);

    TSignInContext& context = SignInContext();
    // Reset first, so nothing from an earlier sign-in remains.
    context = TSignInContext();
    context.EnterpriseName = "演示企业";
    context.EnterpriseID = "10001";
    context.UserName = "张三";
    context.AgentID = "8001";
    context.Organization = "a_1";
    context.Scope = R"({"Scope":[{"Scope":"a_1"}]})";
    TAppInfo app;
    app.AppId = 1;
    app.AppName = "演示业务系统";
    app.BusinessCaption = "业务受理";
    // Every page address is built from baseUrl(), so the addresses follow whatever port the
    // service was started on.
    app.RingUrl = service_->baseUrl() + "/Modules/CallPopup.aspx";
    app.LoginUrl = service_->baseUrl() + "/Modules/Home.aspx";
    app.Menus = {
        {"客户",
         {{"电话簿", service_->baseUrl() + "/Modules/PhoneBook.aspx?EnterpriseID=10001"},
          {"话务查询", service_->baseUrl() + "/Modules/Dvs/TalkList2.aspx?CompanyID=10001"}}},
        {"帮助", {{"关于演示服务", service_->baseUrl() + "/Modules/About.aspx"}}},
    };
    context.Apps = {app};
    ServiceHostPort() = service_->hostPort();

    TMainWindowDeps deps;
    deps.agent = &agent_;
    deps.shell = &shell_;
    deps.loop = &loop_;
    deps.createTimer = [] { return std::make_unique<platform::QtPeriodicTimer>(); };
    // Built last: the context, the menus and ServiceHostPort are already in place when the window
    // and its presenter are created.
    window_ = std::make_unique<TfmContainer>(std::move(deps));
}

DemoSession::~DemoSession() {
    // The window goes first, while the service still runs; only then is the service stopped.
    window_.reset();
    service_->stop();
}

bool DemoSession::WaitReady(int popupId, int timeoutMs) {
    return WaitUntil(
        [&] {
            // Before pop-ups are prepared, Popups() may be null, and an unknown id finds no
            // dialog. Both count as not ready, so the wait goes on.
            const TCallDialogs* popups = window_->Presenter().Popups();
            const TCallDialog* dialog = popups ? popups->FindPopup(popupId) : nullptr;
            return dialog != nullptr && dialog->Ready();
        },
        timeoutMs);
}

bool DemoSession::SignIn() {
    // Counted as signed in already: the window's part of the sign-in, without the agent's request.
    agent_.AssumeSignedIn();
    IMainWindow& main = window_->MainWindow();
    main.LoginAgent("agent1", "1234");
    main.PrepareAppMenus();
    main.PreparePopups();
    main.ShowMainWindow();
    main.OpenInitialPopup();
    return WaitReady(11);
}

}  // namespace webhost::demo_session
