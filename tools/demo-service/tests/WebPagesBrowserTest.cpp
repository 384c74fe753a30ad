// The pages in a real browser engine. The call pop-up defines onKTAEvent, shows each event,
// says it is ready on load, and sends "work finished" and "play recording" to the sentinel
// address with the pop-up's handle, as the client's page bridge expects; the call lists show
// what the call logs stored.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <vector>

#include "client/webhost/PageBridgeProtocol.h"
#include "tools/demo-service/src/DemoService.h"
#include "tools/demo-service/src/JsonText.h"
#include "tools/demo-service/src/VersionDocument.h"
#include "tools/demo-service/src/WebPages.h"

namespace demo::testing {
namespace {

// Creates one application object for the whole test process on first use and never destroys it;
// the engine's environment variables and the shared OpenGL attribute are set first, because Qt
// WebEngine reads them when the application is constructed.
QGuiApplication& App() {
    static QGuiApplication* app = [] {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // argc and argv are static because QGuiApplication keeps references to them for as long as
        // it lives.
        static int argc = 1;
        static char name[] = "demo_service_browser_tests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// Pumps the Qt event loop in 20 ms slices until done returns true or timeoutMs has passed; the
// last call reports the state at exit, so a condition met in the final slice still counts.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A page that catches sentinel navigations as the client does, and keeps their JSON.
class BridgePage : public QWebEnginePage {
  public:
    std::vector<Json> commands;

  protected:
    // Returns true to let ordinary loads go on, and false for sentinel addresses, which are
    // blocked once their JSON is kept.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        // The engine percent-encodes quotes in the query; decode before reading the JSON.
        const QString text = QUrl::fromPercentEncoding(url.toEncoded());
        // The sentinel is searched in an upper-cased copy, while the JSON is cut from the original
        // text right after it.
        const int at = text.toUpper().indexOf(QString::fromLatin1(webhost::kPageBridgeSentinel));
        if (at < 0)
            return true;
        const QString json = text.mid(
            at + static_cast<int>(std::char_traits<char>::length(webhost::kPageBridgeSentinel)));
        // Parsed without exceptions, so text that is not JSON is kept as a discarded value and
        // fails the later checks instead of throwing.
        commands.push_back(Json::parse(json.toStdString(), nullptr, false));
        return false;
    }
};

class DemoWebPagesBrowserTest : public ::testing::Test {
  protected:
    // The application must exist before the service and the page; port 0 lets the service pick a
    // free port.
    void SetUp() override {
        App();
        DemoServiceOptions options;
        options.port = 0;
        service_ = std::make_unique<DemoService>(options);
        std::string error;
        ASSERT_TRUE(service_->start(error)) << error;
        page_ = std::make_unique<BridgePage>();
    }
    void TearDown() override {
        // The page goes first so that it sends no more requests to a stopped service.
        page_.reset();
        service_->stop();
    }

    // runJavaScript answers asynchronously; the callback stores the result, and the event loop is
    // pumped until the callback has run.
    QVariant Run(const QString& script) {
        QVariant result;
        bool done = false;
        page_->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return done; })) << script.toStdString();
        return result;
    }
    // count is 1-based: WaitForCommand(2) waits for the second sentinel navigation and gives a
    // null Json if it never arrives.
    Json WaitForCommand(std::size_t count) {
        EXPECT_TRUE(WaitUntil([&] { return page_->commands.size() >= count; }))
            << "no sentinel navigation number " << count;
        return page_->commands.size() >= count ? page_->commands[count - 1] : Json();
    }

    std::unique_ptr<DemoService> service_;
    std::unique_ptr<BridgePage> page_;
};

TEST_F(DemoWebPagesBrowserTest, PageTalksToTheClientThroughTheSentinel) {
    page_->load(QUrl(QString::fromStdString(service_->baseUrl() +
                                            "/Modules/CallPopup.aspx?EnterpriseID=10001"
                                            "&UserAccount=agent1&PWD=ABC&RANDOM=123")));
    const Json ready = WaitForCommand(1);
    // On load the page reports ready with action 3, its handle and a string parameter.
    EXPECT_EQ(ready["ActID"], 3);
    EXPECT_TRUE(ready["HandleID"].is_number_integer());
    EXPECT_TRUE(ready["sParam"].is_string());
    EXPECT_EQ(Run("typeof onKTAEvent").toString(), "function");

    // Page events exactly as the client formats them.
    Run(R"(onKTAEvent(2,11,'{"CALLTYPE":0,"TELENOTYPE":2,"CALLERID":"13800138000","INFO":"深圳"}');)");
    EXPECT_TRUE(Run("document.getElementById('btnPlay').disabled").toBool())
        << "play is offered only once a VOCID has arrived";
    Run("onKTAEvent(4,11,'');");
    Run(R"(onKTAEvent(5,11,'{"VOCID":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"}');)");
    // Events 2, 4 and 5 each add one row.
    EXPECT_EQ(Run("document.querySelectorAll('#events tbody tr').length").toInt(), 3);
    EXPECT_TRUE(
        Run("document.getElementById('caller').textContent").toString().contains("13800138000"));

    Run("document.getElementById('btnPlay').click()");
    const Json play = WaitForCommand(2);
    // Play sends action 2 with the VOCID from event 5 as its parameter.
    EXPECT_EQ(play["ActID"], 2);
    EXPECT_EQ(play["HandleID"], 11);
    EXPECT_EQ(play["sParam"], "{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

    Run("document.getElementById('btnWorkEnd').click()");
    const Json finished = WaitForCommand(3);
    // Work finished is action 1 with an empty parameter.
    EXPECT_EQ(finished["ActID"], 1);
    EXPECT_EQ(finished["HandleID"], 11);
    EXPECT_EQ(finished["sParam"], "");
}

TEST_F(DemoWebPagesBrowserTest, PopupReportsItsEventsAndOnAutopilotFinishesTheCall) {
    // With the autopilot setting, the popup sends play and work finished by itself once the
    // recording ID and event 6 have arrived.
    service_->database().setSetting(kSettingPopupAutopilot, "1");
    page_->load(QUrl(QString::fromStdString(service_->baseUrl() +
                                            "/Modules/CallPopup.aspx?EnterpriseID=10001")));
    EXPECT_EQ(WaitForCommand(1)["ActID"], 3);
    // Polled until the page's autopilot variable reads true.
    ASSERT_TRUE(WaitUntil([&] { return Run("autopilot").toBool(); }));

    Run(R"(onKTAEvent(5,12,'{"VOCID":"V1"}');)");
    Run("onKTAEvent(6,12,'');");
    const Json play = WaitForCommand(2);
    EXPECT_EQ(play["ActID"], 2);
    EXPECT_EQ(play["HandleID"], 12);
    EXPECT_EQ(play["sParam"], "V1");
    const Json finished = WaitForCommand(3);
    EXPECT_EQ(finished["ActID"], 1);
    EXPECT_EQ(finished["HandleID"], 12);

    // Both events reached the service's request journal, in order.
    std::vector<std::string> reported;
    // The page's reports reach the service asynchronously, so the journal is scanned again until
    // two event reports are there.
    ASSERT_TRUE(WaitUntil([&] {
        reported.clear();
        for (const auto& e : service_->journal().since(0))
            if (e.target.rfind(kPageEventPath, 0) == 0)
                reported.push_back(e.target);
        return reported.size() >= 2;
    }));
    // params is the event's JSON percent-encoded in the query; an empty parameter gives an empty
    // value.
    EXPECT_EQ(reported[0], std::string(kPageEventPath) +
                               "?event=5&handle=12&params=%7B%22VOCID%22%3A%22V1%22%7D");
    EXPECT_EQ(reported[1], std::string(kPageEventPath) + "?event=6&handle=12&params=");
}

TEST_F(DemoWebPagesBrowserTest, CallListsShowTheStoredCallsAndPlayThroughTheSentinel) {
    auto& db = service_->database();
    CallLog answered;
    answered.agentId = 8001;
    answered.teleNumber = "13800138000";
    answered.talkType = 1;
    answered.startTime = "2024-03-15 09:30:12";
    answered.stopTime = "2024-03-15 09:31:40";
    answered.vocId = "{AAAA-1}";
    answered.userName = "张三";
    db.storeCallLog(answered);
    CallLog missed = answered;
    missed.talkType = 11;
    missed.vocId = "{AAAA-2}";
    missed.teleNumber = "01062345678";
    db.storeCallLog(missed);
    // Only the answered call gets a recording; its file path need not exist for the list to show
    // the call as playable.
    db.storeRecording({"{AAAA-1}", "8001", "x.mp3", "/nonexistent/x.mp3", 3, "", ""});

    // The lists fill in after the page has loaded, so rows are counted until they reach the
    // expected number.
    const auto waitForRows = [&](int rows) {
        return WaitUntil([&] {
            return Run("document.querySelectorAll('#calls tbody tr').length").toInt() == rows;
        });
    };
    // jsonScope is given as raw JSON, and QUrl encodes it for the request.
    page_->load(QUrl(QString::fromStdString(
        service_->baseUrl() +
        R"(/Modules/Dvs/TalkList2.aspx?CompanyID=10001&AgentID=8001&jsonScope={"Scope":[{"Scope":"a_1"}]})")));
    ASSERT_TRUE(waitForRows(2));
    // Only the answered call, which has a stored recording, gets a play button.
    EXPECT_EQ(Run("document.querySelectorAll('#calls tbody button').length").toInt(), 1)
        << "only the call with a recording offers playing";
    Run("document.querySelector('#calls tbody button').click()");
    const Json play = WaitForCommand(1);
    EXPECT_EQ(play["ActID"], 2);
    EXPECT_EQ(play["sParam"], "{AAAA-1}");

    page_->load(QUrl(QString::fromStdString(
        service_->baseUrl() +
        "/Modules/Dvs/MissCall2.aspx?CompanyID=10001&AgentID=8001&jsonScope=x")));
    // The missed-call list shows only the call with talk type 11.
    ASSERT_TRUE(waitForRows(1));
    EXPECT_TRUE(Run("document.querySelector('#calls tbody').textContent")
                    .toString()
                    .contains("01062345678"));
}

}  // namespace
}  // namespace demo::testing
