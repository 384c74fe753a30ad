// Renders the signed-in main window in its three views (pop-up pages with two tabs, single
// page, log) and the playback window, and saves them as PNG files.
//   webhost-screens [folder]    (default: build/screenshots)
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

#include <cstdio>

#include "client/service/WindowMessages.h"
#include "client/webhost/tools/DemoSession.h"
#include "client/webhost/windows/BrowserEngine.h"
#include "client/webhost/windows/TfmIEWeb.h"
#include "client/webhost/windows/TfrmPopup.h"
#include "client/webhost/windows/WebEngineBrowser.h"
#include "platform/MessageTarget.h"

using agent::TAgentEventKind;
using agent::TRodiZerad;
using service::WM_TRD_NETSTATE;

using webhost::demo_session::DemoSession;
using webhost::demo_session::WaitUntil;

namespace {

// Runs the event loop for ms milliseconds: the condition never holds, so WaitUntil stops only at
// its time-out.
void Settle(int ms) {
    WaitUntil([] { return false; }, ms);
}

// grab() renders the widget as it looks now. Each result is printed as saved or FAILED together
// with its path.
bool Save(QWidget* widget, const QString& folder, const char* name) {
    const QString path = folder + "/" + QLatin1String(name) + ".png";
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toUtf8().constData());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Turns the GPU off unless the user has already given the engine flags of their own.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Comes before QApplication, because the scheme must be registered and the flags set before
    // the application exists.
    webhost::PrepareBrowserEngine();
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("build/screenshots");
    QDir().mkpath(folder);
    QDir().mkpath(folder + "/data");

    // The data folder is passed as an absolute path ending in a slash.
    DemoSession session((QDir(folder + "/data").absolutePath() + "/").toStdString());
    webhost::TfmContainer& window = session.Window();
    // Without a ready initial pop-up there is nothing to capture, so the program exits with 1.
    if (!session.SignIn()) {
        std::fprintf(stderr, "the initial pop-up never became ready\n");
        return 1;
    }
    window.showNormal();
    window.resize(1200, 760);
    TRodiZerad& agent = session.Agent();
    platform::PostMessageTo(window.Presenter().MessageHandle(), WM_TRD_NETSTATE, 1);
    agent.OnDevEvent({TAgentEventKind::DeviceStatus, 101, ""});
    agent.OnDevEvent({TAgentEventKind::Missed, 3, "01062345678"});
    // First call: answered, its page stays open (no work end) so the second call gets a new tab.
    agent.OnDevEvent({TAgentEventKind::Ring, 1, ""});
    agent.OnDevEvent({TAgentEventKind::Number, 0, "13800138000|2|广东深圳"});
    agent.OnDevEvent(
        {TAgentEventKind::CallerInfo, 0, R"({"Province":"广东","City":"深圳","Corp":"中国移动"})"});
    agent.OnDevEvent({TAgentEventKind::TalkStarted, 1, "13800138000|{G-1}"});
    agent.OnDevEvent(
        {TAgentEventKind::Recording, 0, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}|x.mp3"});
    agent.OnDevEvent({TAgentEventKind::HangUp, 1, ""});
    // Second call, ringing.
    agent.OnDevEvent({TAgentEventKind::Ring, 1, ""});
    agent.OnDevEvent({TAgentEventKind::Number, 0, "02087654321|1|广州 客户 \"王五\""});
    // A second pop-up that never becomes ready is only reported; the screenshots are still taken.
    if (!session.WaitReady(12))
        std::fprintf(stderr, "the second pop-up never became ready\n");
    Settle(1500);

    // In each later line, Save comes before the && so that every screenshot is still attempted
    // after one fails. ok stays true only if all of them succeed.
    bool ok = Save(&window, folder, "main-popup-pages");
    window.Presenter().ShowCallRecords();
    // The single page is captured only after its browser stops loading or 10 s have passed, with a
    // further settle after that.
    WaitUntil([&] { return !window.Chrom()->page()->isLoading(); }, 10000);
    Settle(1500);
    ok = Save(&window, folder, "main-single-page") && ok;
    window.Presenter().ShowLogView();
    Settle(300);
    ok = Save(&window, folder, "main-log-view") && ok;

    window.Presenter().ShowPopupPages();
    // The player address is built from the same recording id as the Recording event above.
    window.PlayRecording(
        webhost::MainWindowPresenter::PlayerUrl("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    Settle(2500);
    // Saved only when the window reports a playback window.
    if (window.PlaybackWindow() != nullptr)
        ok = Save(window.PlaybackWindow(), folder, "playback-window") && ok;
    return ok ? 0 : 1;
}
