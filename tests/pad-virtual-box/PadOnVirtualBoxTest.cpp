// The dial pad dials on the line: the agent with the real device library over
// the virtual box, the receiver lifted with uboxctl, the number dialled from
// the pad; the box hears the tones and the agent raises an outgoing call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "client/agent/TRodiZerad.h"
#include "client/callwindows/windows/TfmCallout.h"
#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtPeriodicTimer.h"
#include "tests/support/TempDir.h"

using agent::EventCode;
using agent::TAgentEvent;
using agent::TAgentPorts;
using agent::TLineState;
using agent::TRodiZerad;
using callwindows::TfmCallout;
using core::SetDataFolder;
using core::SetProcessLog;
using core::TTxtLog;

namespace fs = std::filesystem;

using namespace std::chrono_literals;

namespace {

// Static argc and argv outlive the QApplication that refers to them. The application is created on
// first call, shared by every test and never deleted.
QApplication& App() {
    static int argc = 1;
    static char name[] = "pad_virtual_box_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs the event loop until pred() holds or the time is up.
bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The predicate is checked before the deadline, so a condition that already holds returns true
    // at once.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Pumping the event loop lets Qt timers and queued signals run, which the agent and pad
        // need to make progress while the test waits.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class PadOnVirtualBox : public ::testing::Test {
  protected:
    void SetUp() override {
        // The application must exist before the pad's widgets are created.
        App();
        fs::create_directories(tmp.file("program"));
        fs::create_directories(tmp.file("data"));
        fs::create_directories(tmp.file("config"));
        // The libraries and dial rules go into the temporary program folder, which
        // ports.programFolder points at below.
        for (const char* file : {PAD_PENDREL_LIBRARY, PAD_CAUBOX_LIBRARY, PAD_DIAL_RULES})
            fs::copy_file(file, fs::path(tmp.file("program")) / fs::path(file).filename());
        // The last argument 1 overwrites values left by an earlier test or the shell.
        setenv("CAUBOX_CONTROL", Socket().c_str(), 1);
        setenv("XDG_CONFIG_HOME", tmp.file("config").c_str(), 1);
        setenv("QUORVEL_PROGRAM_DIR", tmp.file("program").c_str(), 1);
        setenv("PENDREL_NO_MESSAGE_BOX", "1", 1);
        SetDataFolder(tmp.file("data") + "/");
        log.LogDir = "Log";
        log.LogName = "RodiZerad";
        SetProcessLog(&log);
        platform::SetMessageBoxPort(box);

        TAgentPorts ports;
        ports.createTimer = [] { return std::make_unique<platform::QtPeriodicTimer>(); };
        ports.programFolder = tmp.file("program") + "/";
        agent = std::make_unique<TRodiZerad>(std::move(ports));
        // The pad holds the agent by reference, so TearDown resets the pad before the agent.
        pad = std::make_unique<TfmCallout>(*agent);
        // Each event is recorded as "code,iParam,sParam" (for example "5,2," with an empty text)
        // and then forwarded to the pad.
        agent->OnDevEvent = [this](const TAgentEvent& e) {
            events.push_back(std::to_string(EventCode(e.MyEvt)) + "," + std::to_string(e.iParam) +
                             "," + e.sParam);
            pad->HandleAgentEvent(e);
        };
        agent->InitAgent();
        ASSERT_EQ(agent->StartLineService(), 1);
        ASSERT_TRUE(WaitFor([this] { return agent->LineState() == TLineState::Idle; }))
            << ::testing::PrintToString(events);
        // Events from start-up are dropped, so the indices the test checks count from the first
        // event after idle.
        events.clear();
    }
    void TearDown() override {
        pad.reset();
        agent.reset();
        // The process log and message-box port are global, so they are cleared before the objects
        // behind them go away.
        SetProcessLog(nullptr);
        platform::SetMessageBoxPort(nullptr);
    }

    std::string Socket() const { return tmp.file("box.sock"); }

    // One uboxctl command; its answer line.
    std::string Box(const std::string& command) const {
        // The command runs through the shell; the socket path is quoted so the temporary folder's
        // path passes as one argument.
        const std::string line = std::string(PAD_UBOXCTL) + " -s '" + Socket() + "' " + command;
        std::string out;
        if (FILE* f = popen(line.c_str(), "r")) {
            char buffer[512];
            // The output lines are joined into one string, which stays empty if popen fails.
            while (fgets(buffer, sizeof buffer, f))
                out += buffer;
            pclose(f);
        }
        return out;
    }

    bool Has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    template <typename T>
    T* Child(const char* name) {
        // Looks a child up by objectName and yields null when none matches.
        return pad->findChild<T*>(name);
    }

    testsupport::TempDir tmp;
    TTxtLog log;
    std::shared_ptr<platform::RecordingMessageBox> box =
        std::make_shared<platform::RecordingMessageBox>();
    std::unique_ptr<TRodiZerad> agent;
    std::unique_ptr<TfmCallout> pad;
    std::vector<std::string> events;
};

TEST_F(PadOnVirtualBox, DialsTheNumberWhileOffHook) {
    pad->ShowPad();
    auto* field = Child<QLineEdit>("eTelNo");
    QTest::keyClicks(field, "075526261234");
    // On-hook the pad refuses and the box hears nothing.
    Child<QPushButton>("btnCallout")->click();
    // A stylesheet with a background is taken as the highlighted off-hook hint.
    EXPECT_NE(Child<QLabel>("slbPlsOffhook")->styleSheet().indexOf("background"), -1);
    EXPECT_NE(Box("status").find("dtmf_sent=\"\""), std::string::npos);

    // rfind at position 0 tests that the answer starts with "OK".
    ASSERT_EQ(Box("offhook").rfind("OK", 0), 0u);
    ASSERT_TRUE(WaitFor([this] { return Has("5,2,"); })) << ::testing::PrintToString(events);
    EXPECT_TRUE(pad->presenter().offHook());
    EXPECT_TRUE(Child<QLabel>("imgOffhook")->isVisibleTo(pad.get()));

    Child<QPushButton>("btnCallout")->click();
    const std::string status = Box("status");
    EXPECT_NE(status.find("dtmf_sent=\"075526261234\""), std::string::npos) << status;
    ASSERT_GE(events.size(), 15u) << ::testing::PrintToString(events);
    // Entries 1 to 12 follow the twelve digits one by one: "8,2,0" for the leading 0 and "8,2,4"
    // for the final 4. Entries 13 and 14 then carry the whole number.
    EXPECT_EQ(events[1], "8,2,0");
    EXPECT_EQ(events[12], "8,2,4");
    EXPECT_TRUE(events[13].starts_with("3,2,075526261234|")) << events[13];
    EXPECT_TRUE(events[14].starts_with("10,2,075526261234|")) << events[14];

    // A key during the conversation goes out at once.
    pad->SetExpanded(true);
    // Expanding the pad shows the DTMF keys, and "#" is expected to be appended at once to what
    // the box has heard.
    Child<QPushButton>("btnDTMFCross")->click();
    EXPECT_NE(Box("status").find("dtmf_sent=\"075526261234#\""), std::string::npos);

    ASSERT_EQ(Box("onhook").rfind("OK", 0), 0u);
    ASSERT_TRUE(WaitFor([this] { return Has("7,2,"); })) << ::testing::PrintToString(events);
    EXPECT_FALSE(pad->presenter().offHook());
    // No message box was recorded at any point in the test.
    EXPECT_TRUE(box->texts().empty()) << ::testing::PrintToString(box->texts());
}

}  // namespace
