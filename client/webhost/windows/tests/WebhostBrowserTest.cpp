// The main window with the real Qt WebEngine, offscreen: a page of the test's own served
// through "dcef" receives the exact page events and its raw-JSON commands are understood, a
// killed renderer is recovered, "dcef" lists and refuses, the playback window loads the
// player address, and telephone links ask for the dial pad.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <QWebEngineHistory>

#include <filesystem>
#include <memory>

#include "client/agent/TRodiZerad.h"
#include "client/core/Configuration.h"
#include "client/core/SignInContext.h"
#include "client/core/TxtLog.h"
#include "client/service/WorkerShared.h"
#include "client/webhost/AppMenus.h"
#include "client/webhost/windows/TfmContainer.h"
#include "client/webhost/windows/TfmIEWeb.h"
#include "client/webhost/windows/TfrmPopup.h"
#include "client/webhost/windows/WebEngineBrowser.h"
#include "client/webhost/windows/tests/BrowserTestApp.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtPeriodicTimer.h"
#include "tests/support/TempDir.h"

using agent::TAgentEventKind;
using agent::TRodiZerad;
using core::IMainWindow;
using core::IniWriteString;
using core::IShellActions;
using core::kSectionBizAgent;
using core::ServiceHostPort;
using core::SetDataFolder;
using core::SignInContext;
using core::TAppInfo;
using core::TAPPMenu;
using core::TAppSubMenu;
using core::TSignInContext;
using core::VersionCheckAsker;
using service::ResetClosingForTests;

namespace webhost {
namespace {

using testing::RunScript;
using testing::WaitUntil;

// Records what the page is given and says it is ready once loaded, with raw JSON.
constexpr const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<script>
window.received = [];
var handle = 0;
function send(act, param) {
  location.href = "http://QUORVEL-BRIDGE.INVALID/ACTION?JSON=" +
      JSON.stringify({HandleID: handle, ActID: act, sParam: param});
}
function onKTAEvent(event, h, params) { handle = h; window.received.push([event, h, params]); }
window.addEventListener("load", function () { send(3, ""); });
</script></body></html>)";

// A shell stub in which every action does nothing. The host and port it reports match those SetUp
// stores in ServiceHostPort.
class NullShell : public IShellActions {
  public:
    void StartVersionCheck(VersionCheckAsker) override {}
    void ShowSettingsDialog() override {}
    void ShowAboutWindow() override {}
    std::string ServiceHost() const override { return "127.0.0.1"; }
    int ServicePort() const override { return 8081; }
    void CloseLoginWindow() override {}
};

class WebhostBrowserTest : public ::testing::Test {
  protected:
    // Each test gets a fresh data folder containing the pop-up page, a signed-in context with one
    // application, and a new main window wired to the test's agent, shell and Qt message loop.
    void SetUp() override {
        testing::BrowserApp();
        // The browser profile outlives a test and writes to its folder later: one folder
        // for the whole program, removed at its end.
        static testsupport::TempDir cache;
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.path()));
        // Clears any closing state an earlier test's window left behind, before the new window is
        // built.
        ResetClosingForTests();
        SetDataFolder(dir_.folder());
        testsupport::WriteFile(dir_.file("page.html"), kPage);
        // The pop-up page is served through the dcef scheme from the data folder, so no web server
        // is needed.
        IniWriteString(kSectionBizAgent, "urlAPPPopupPage", "dcef:/" + dir_.path() + "/page.html");
        TSignInContext& context = SignInContext();
        // The context is shared across the whole process. Assigning a fresh one drops fields an
        // earlier test changed, such as the menus the small-screen test adds to Apps[0].
        context = TSignInContext();
        context.EnterpriseID = "10001";
        context.AgentID = "8001";
        context.UserName = "张三";
        // One default application entry, which the small-screen test fills with menus before
        // signing in.
        context.Apps = {TAppInfo{}};
        ServiceHostPort() = "127.0.0.1:8081";

        TMainWindowDeps deps;
        deps.agent = &agent_;
        deps.shell = &shell_;
        deps.loop = &loop_;
        // Every timer the window asks for is a real Qt timer, so its periodic work runs inside the
        // event loop that WaitUntil spins.
        deps.createTimer = [] { return std::make_unique<platform::QtPeriodicTimer>(); };
        window_ = std::make_unique<TfmContainer>(std::move(deps));
    }
    void TearDown() override {
        // The window is destroyed before the data folder is cleared, the reverse of the order in
        // SetUp.
        window_.reset();
        SetDataFolder("");
    }

    // Runs the main window's sign-in steps in order: log in, build menus, prepare pop-ups, show
    // the window, then open the first pop-up, which the tests find as id 11 in tab 0.
    void SignIn() {
        agent_.AssumeSignedIn();
        IMainWindow& main = window_->MainWindow();
        main.LoginAgent("agent1", "1234");
        main.PrepareAppMenus();
        main.PreparePopups();
        main.ShowMainWindow();
        main.OpenInitialPopup();
    }
    // qobject_cast yields null if the tab holds anything other than a TfrmPopup.
    TfrmPopup* Form(int index) {
        return qobject_cast<TfrmPopup*>(window_->PopupTabs()->widget(index));
    }
    QWebEnginePage* Page(int index) { return Form(index)->Chrom()->page(); }
    // The dialog is looked up again on every poll. It counts as ready once its page has sent ActID
    // 3, which kPage does on load.
    bool WaitReady(int id) {
        return WaitUntil([&] {
            const TCallDialog* dialog = window_->Presenter().Popups()->FindPopup(id);
            return dialog != nullptr && dialog->Ready();
        });
    }
    // Reads window.received, which kPage's onKTAEvent fills with one [event, handle, params] entry
    // per delivered event.
    QVariantList Received(int index) { return RunScript(Page(index), "window.received").toList(); }

    testsupport::TempDir dir_;
    TRodiZerad agent_;
    NullShell shell_;
    platform::QtMessageLoop loop_;
    std::unique_ptr<TfmContainer> window_;
};

TEST_F(WebhostBrowserTest, ThePageGetsTheExactEventsAndItsCommandsAreUnderstood) {
    SignIn();
    ASSERT_TRUE(WaitReady(11)) << "the page's raw-JSON ActID 3 arrives";

    // Quotes, an apostrophe and a backslash check that the text reaches the page unchanged through
    // both the JSON building and the script call.
    const std::string info = R"(广东 "深圳" it's a\b)";
    // Number event data has the form caller|type|info. The page should receive event 2 with handle
    // 11 and an object whose INFO is that info, unaltered.
    agent_.OnDevEvent({TAgentEventKind::Number, 0, "13800138000|2|" + info});
    agent_.OnDevEvent({TAgentEventKind::Recording, 0, "{V'1\\}|x.mp3"});
    ASSERT_TRUE(WaitUntil([&] { return Received(0).size() == 2; }));
    const QVariantList got = Received(0);
    EXPECT_EQ(got[0].toList()[0].toInt(), 2);
    EXPECT_EQ(got[0].toList()[1].toInt(), 11);
    EXPECT_EQ(got[0].toList()[2].toString().toStdString(),
              R"({"CALLTYPE":0,"TELENOTYPE":2,"CALLERID":"13800138000","INFO":")" + info + "\"}");
    EXPECT_EQ(got[1].toList()[2].toString().toStdString(), R"({"VOCID":"{V'1\}"})");

    // Play: the pop-up's own playback window loads the player page.
    RunScript(Page(0), R"(send(2, "{V-9}"))");
    // The playback window may be a child of the form or of the main window, so both are searched.
    TfmIEWeb* playback = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        return (playback = Form(0)->findChild<TfmIEWeb*>()) != nullptr ||
               (playback = window_->findChild<TfmIEWeb*>()) != nullptr;
    }));
    EXPECT_TRUE(playback->isVisible());
    EXPECT_EQ(playback->windowTitle(), QStringLiteral("播放通话录音"));
    EXPECT_EQ(playback->size(), QSize(406, 175));
    // requestedUrl is the address that was asked for, which holds even though nothing answers at
    // that address.
    EXPECT_EQ(playback->Browser()->page()->requestedUrl(),
              QUrl(QStringLiteral("http://127.0.0.1:8081/Modules/myPlayer.aspx?vocID={V-9}")))
        << playback->Browser()->page()->requestedUrl().toString().toStdString();
    // Every call plays another recording; the window keeps no page to go back to.
    testsupport::WriteFile(dir_.file("player.html"), "<html><body>player</body></html>");
    const QString player = QStringLiteral("dcef:/") + QString::fromStdString(dir_.path()) +
                           QStringLiteral("/player.html?vocID=");
    // Three loads in a row. After each one the history must hold only the current entry, which the
    // pruning on loadFinished and urlChanged achieves.
    for (const QString& id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        playback->PlayVoc((player + id).toStdString());
        EXPECT_TRUE(WaitUntil([&] {
            const QWebEnginePage* page = playback->Browser()->page();
            return page->url() == QUrl(player + id) && page->history()->count() == 1;
        })) << id.toStdString()
            << ": " << playback->Browser()->page()->history()->count();
    }

    // A second call while the first is not finished gets a second tab; ActID 1 closes one.
    agent_.OnDevEvent({TAgentEventKind::Number, 0, "13900001111"});
    ASSERT_TRUE(WaitUntil([&] { return window_->PopupTabs()->count() == 2; }));
    ASSERT_TRUE(WaitReady(12));
    // Tab 0 is pop-up 11. ActID 1 from its page closes it, which leaves pop-up 12 in tab 0.
    RunScript(Page(0), "send(1, '')");
    ASSERT_TRUE(WaitUntil([&] { return window_->PopupTabs()->count() == 1; }));
    EXPECT_EQ(Form(0)->PopupId(), 12);
    RunScript(Page(0), "send(1, '')");  // the last one stays, finished
    // WorkEnd marks the remaining pop-up as finished while its tab stays open.
    ASSERT_TRUE(WaitUntil([&] { return window_->Presenter().Popups()->FindPopup(12)->WorkEnd(); }));
    EXPECT_EQ(window_->PopupTabs()->count(), 1);
}

TEST_F(WebhostBrowserTest, AKilledRendererIsReloadedAndHoldsEventsUntilReady) {
    SignIn();
    ASSERT_TRUE(WaitReady(11));
    // The renderer's process id. Killing it with SIGKILL gives an abnormal termination, which
    // WebEngineBrowser passes on as OnRendererGone.
    const qint64 pid = Page(0)->renderProcessPid();
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // "Not ready" shows the pop-up noticed the crash and is waiting for the reloaded page.
    ASSERT_TRUE(WaitUntil([&] { return !window_->Presenter().Popups()->FindPopup(11)->Ready(); }));
    // This event arrives before the page is ready again. It must be held and delivered afterwards,
    // as the single received entry shows.
    agent_.OnDevEvent({TAgentEventKind::Number, 0, "13800138000"});
    ASSERT_TRUE(WaitReady(11)) << "the reloaded page says it is ready again";
    ASSERT_TRUE(WaitUntil([&] { return Received(0).size() == 1; }));
    EXPECT_EQ(Received(0)[0].toList()[0].toInt(), 2);
    // A different pid shows that a new renderer process serves the reloaded page.
    EXPECT_NE(Page(0)->renderProcessPid(), pid);
}

TEST_F(WebhostBrowserTest, TheFileSchemeListsTheDataFolderAndRefusesWhatLiesOutside) {
    namespace fs = std::filesystem;
    fs::create_directories(dir_.path() + "/VocFile");
    // 1023 bytes is listed in bytes, while the 1024-byte file next to it is listed as 1.0 kB.
    testsupport::WriteFile(dir_.path() + "/VocFile/a.bin", std::string(1023, 'a'));
    testsupport::WriteFile(dir_.path() + "/VocFile/录音.txt", std::string(1024, 'b'));
    testsupport::TempDir outside;
    testsupport::WriteFile(outside.file("secret.ini"), "Password=secret");
    // A symlink inside the listed folder that points outside it must be refused, just like the
    // outside file itself.
    fs::create_symlink(outside.file("secret.ini"), dir_.path() + "/VocFile/link.ini");

    WebEngineBrowser browser;
    bool loaded = false;
    // OnLoadEnd fires for every load end, including refusal pages, so load() waits on it.
    browser.OnLoadEnd = [&] { loaded = true; };
    const auto load = [&](const std::string& address) {
        loaded = false;
        browser.LoadUrl(address);
        return WaitUntil([&] { return loaded; });
    };
    ASSERT_TRUE(load("dcef:/" + dir_.path() + "/VocFile/"));
    const QString rows =
        RunScript(browser.page(), "document.getElementById('tbody').innerText").toString();
    EXPECT_TRUE(rows.contains(QStringLiteral("录音.txt"))) << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("1023 B")));
    EXPECT_TRUE(rows.contains(QStringLiteral("1.0 kB")));
    EXPECT_TRUE(RunScript(browser.page(), "document.getElementById('header').innerText")
                    .toString()
                    .startsWith(QStringLiteral("Index of /")));

    // The link built from the Chinese name works.
    const QString href = RunScript(browser.page(),
                                   "Array.from(document.querySelectorAll('a')).find(a => "
                                   "a.innerText == '录音.txt').href")
                             .toString();
    // The href is the address the listing built for the Chinese file name. Loading it shows the
    // file's 1024 characters.
    ASSERT_TRUE(load(href.toStdString()));
    EXPECT_EQ(RunScript(browser.page(), "document.body.innerText.length").toInt(), 1024);

    for (const std::string& refused :
         {"dcef:/" + outside.file("secret.ini"), "dcef:/" + dir_.path() + "/VocFile/link.ini",
          "dcef:/" + dir_.path() + "/VocFile/x%"}) {
        // Each refused address still ends its load, with a "not found" page that shows none of the
        // file's contents.
        ASSERT_TRUE(load(refused));
        const QString text = RunScript(browser.page(), "document.body.innerText").toString();
        EXPECT_TRUE(text.contains(QStringLiteral("not found"))) << refused << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Password=secret")));
    }
}

TEST_F(WebhostBrowserTest, TelephoneLinksAskForTheDialPadAndThePagesStay) {
    std::vector<std::string> dialled;
    // Each dial request is recorded, and the three requests below are expected in this order.
    window_->Presenter().OnDialRequested = [&](const std::string& n) { dialled.push_back(n); };
    SignIn();
    ASSERT_TRUE(WaitReady(11));
    // A script of the call's page follows a tel: link; a link is clicked with the keyboard.
    RunScript(Page(0), "location.href = 'tel:138-0013-8000'; 1");
    ASSERT_TRUE(WaitUntil([&] { return dialled.size() == 1; }));
    RunScript(Page(0),
              "var a = document.createElement('a'); a.href = 'callto:10086'; a.textContent = 'x';"
              "document.body.appendChild(a); a.focus(); 1");
    // Pressing Return on the focused anchor counts as a user click, yet callto is still routed to
    // the dial pad and never to the system.
    QTest::keyClick(Form(0)->Chrom()->focusProxy(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return dialled.size() == 2; }));
    EXPECT_EQ(RunScript(Page(0), "typeof onKTAEvent").toString(), QStringLiteral("function"))
        << "the call's page stays";

    // A menu page in the main browser, by script as it loads.
    testsupport::WriteFile(dir_.file("menu.html"),
                           "<script>location.href = 'TEL:+86%2010%206234%205678';</script>");
    window_->Presenter().ShowWebPage("dcef:/" + dir_.path() + "/menu.html");
    ASSERT_TRUE(WaitUntil([&] { return dialled.size() == 3; }));
    EXPECT_EQ(dialled, (std::vector<std::string>{"138-0013-8000", "10086", "+86 10 6234 5678"}));
}

TEST_F(WebhostBrowserTest, TheWindowKeepsRunningWhenClosedAndItsLastTabStays) {
    SignIn();
    ASSERT_TRUE(WaitReady(11));
    QTabWidget* tabs = window_->PopupTabs();
    // Emitting the signal acts like clicking the close button of the only tab.
    emit tabs->tabCloseRequested(0);
    EXPECT_EQ(tabs->count(), 1) << "the last tab refuses to close";

    agent_.OnDevEvent(
        {TAgentEventKind::Number, 0, "13800138000"});  // reuses the finished initial pop-up
    agent_.OnDevEvent({TAgentEventKind::Number, 0, "13900001111"});
    ASSERT_TRUE(WaitUntil([&] { return tabs->count() == 2; }));
    // The tab text is ">" followed by the caller's number.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral(">13800138000"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral(">13900001111"));
    emit tabs->tabCloseRequested(1);
    ASSERT_TRUE(WaitUntil([&] { return tabs->count() == 1; }));
    // Once the second call's tab is closed, the pop-up manager reports no current pop-up.
    EXPECT_EQ(window_->Presenter().Popups()->Current(), nullptr);

    // Closing hides into the tray, or minimises where there is none; the window stays.
    window_->close();
    QCoreApplication::processEvents();
    if (window_->TrayAvailable())
        EXPECT_FALSE(window_->isVisible());
    else
        EXPECT_TRUE(window_->isMinimized());
    EXPECT_FALSE(window_->Presenter().Exited());

    // The playback window only hides when closed.
    window_->PlayRecording("about:blank");
    TfmIEWeb* playback = window_->PlaybackWindow();
    ASSERT_NE(playback, nullptr);
    // The always-on-top flag and the position are those the TfmIEWeb constructor sets.
    EXPECT_TRUE(playback->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(playback->pos(), QPoint(423, 256));
    // close() goes through closeEvent, which hides the window instead of deleting it.
    playback->close();
    EXPECT_FALSE(playback->isVisible());
    window_->PlayRecording("about:blank");
    EXPECT_EQ(window_->PlaybackWindow(), playback) << "one playback window, used again";
    EXPECT_TRUE(playback->isVisible());
}

TEST_F(WebhostBrowserTest, TheStatusBarShowsEachTextAndTheIconWholeInEverySkin) {
    SignIn();
    window_->resize(1024, 700);
    window_->SetDeviceStatus("初始化设备异常");
    window_->SetNetworkState(true, "    网络连接");
    window_->AddUnansweredLine("05:32:36<2> 13800138000", "未接来电(12)");
    // A label fits when its contents rect is at least as wide as the text's advance, so no
    // character is clipped.
    const auto fits = [](QLabel* label) {
        return label->contentsRect().width() >=
               label->fontMetrics().horizontalAdvance(label->text());
    };
    for (const std::string& skin : SkinNames()) {
        SCOPED_TRACE(skin);
        window_->ApplySkin(skin);
        QCoreApplication::processEvents();
        const QRect bar = window_->statusBar()->rect();
        for (const char* name : {"pnlDeviceStatus", "lbNetState", "lbUnanswered"}) {
            auto* label = window_->findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_TRUE(fits(label)) << name << " " << label->text().toStdString() << " in "
                                     << label->contentsRect().width() << " px";
            // The label must also lie wholly inside the status bar's rect.
            EXPECT_TRUE(
                bar.contains(QRect(label->mapTo(window_->statusBar(), QPoint()), label->size())))
                << name;
        }
        auto* icon = window_->findChild<QLabel*>(QStringLiteral("imgNetState"));
        EXPECT_GE(icon->contentsRect().width(), 16);
        EXPECT_GE(icon->contentsRect().height(), 16);

        auto* list = window_->findChild<QComboBox*>(QStringLiteral("cbUnanswered"));
        QStyleOptionComboBox option;
        option.initFrom(list);
        // The combo box's edit field, not its whole width, must be wide enough for the current
        // text.
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, list);
        EXPECT_GE(field.width(), list->fontMetrics().horizontalAdvance(list->currentText()))
            << list->currentText().toStdString();
        EXPECT_GE(list->width(), 190) << "the list keeps its own width at least";
        auto* company = window_->findChild<QLabel*>(QStringLiteral("lbCompany"));
        EXPECT_FALSE(company->text().isEmpty());
        // Equal text and accessible name mean the company label was not shortened at this width.
        EXPECT_EQ(company->text(), company->accessibleName()) << "cut where there is room";
        EXPECT_GE(window_->findChild<QWidget*>(QStringLiteral("pnlDeviceStatus"))->width(), 200);
        EXPECT_GE(window_->findChild<QWidget*>(QStringLiteral("pnlNetState"))->width(), 150);
    }
}

TEST_F(WebhostBrowserTest, TheMainWindowShrinksToASmallScreenAndKeepsItsControls) {
    TAppInfo& app = SignInContext().Apps[0];
    // Long menu names widen the menu bar, yet the window must still be able to shrink.
    app.BusinessCaption = "业务受理";
    for (const char* name : {"帮助", "客户服务", "Harnwell云服务平台"})
        app.Menus.push_back(TAPPMenu{name, {TAppSubMenu{}}});
    SignIn();
    window_->SetDeviceStatus("初始化设备异常");
    window_->SetNetworkState(true, "    网络连接");
    window_->AddUnansweredLine("05:32:36<2> 13800138000", "未接来电(12)");
    window_->ShowUploadQueue({true, "待上传: 话单 3 条 录音 2 个, 自 10:42 起"});
    window_->SetStorageWarning("磁盘空间不足:剩余 12 MB");
    // An 800 x 600 screen less a panel and a window frame.
    const QSize least = window_->minimumSizeHint().expandedTo(window_->minimumSize());
    EXPECT_LE(least.width(), 780);
    EXPECT_LE(least.height(), 520);
    window_->showNormal();
    window_->resize(780, 520);
    QCoreApplication::processEvents();
    // A width of exactly 780 shows the resize was not held back by a larger minimum.
    EXPECT_EQ(window_->width(), 780);
    // What the agent works with stays whole and on the window.
    const QRect inside = window_->rect();
    for (const char* name :
         {"btnSystem", "btnAccountCenter", "imgLogo", "lbTelNo", "cbUnanswered"}) {
        auto* w = window_->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        // Each control must lie wholly inside the window, mapped into the window's own
        // coordinates.
        EXPECT_TRUE(inside.contains(QRect(w->mapTo(window_.get(), QPoint()), w->size()))) << name;
    }
}

}  // namespace
}  // namespace webhost
