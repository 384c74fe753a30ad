// Recording stand-ins for the browser, the pop-up panes and the main window's widgets.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/webhost/IMainView.h"
#include "client/webhost/IPopupHost.h"
#include "client/webhost/MainWindowPresenter.h"
#include "platform/PeriodicTimer.h"

namespace webhost::testing {

// Provides recording fakes for the main window's tests: a browser, pop-up panes and their host,
// and the main view. Each override only stores what it was given in a public field, and the
// browser's Navigate, FinishLoad and KillRenderer let a test act as the page by firing the
// handlers the code under test installed. Panes write into a shared PaneRecord the host keeps by
// id, so a test can inspect a pane after the code destroyed it. The main view makes panes through
// its own pop-up host, and TestWindowDeps hands the test the address of a manual timer.
class RecordingBrowser : public IPopupBrowser {
  public:
    // Every LoadUrl and RunScript call in order, so a test can see what a pane was told to load
    // and which event scripts it ran.
    std::vector<std::string> loads;
    std::vector<std::string> scripts;
    void LoadUrl(const std::string& url) override { loads.push_back(url); }
    void RunScript(const std::string& script) override { scripts.push_back(script); }

    // A navigation by the page; returns whether it was cancelled.
    // A main-frame navigation by the page; returns whether it was cancelled.
    bool Navigate(const std::string& url) {
        auto handler = OnBeforeNavigate;  // the pane may go while it runs
        // A true answer from OnBeforeNavigate cancels, and then the main-frame handler is not told
        // of the navigation at all.
        if (handler && handler(url))
            return true;
        if (auto leaving = OnMainFrameNavigation)
            leaving(url);
        return false;
    }
    void FinishLoad() {
        // Taken by copy like the navigation handler, and nothing happens when no handler is set.
        auto handler = OnLoadEnd;
        if (handler)
            handler();
    }
    void KillRenderer() {
        auto handler = OnRendererGone;
        if (handler)
            handler();
    }
};

// What became of every pane: it outlives the pane so tests can look after the tab closed.
struct PaneRecord {
    int id = 0;
    // Each record makes its own browser, shared so that it lives on after the pane that exposes
    // it.
    std::shared_ptr<RecordingBrowser> browser = std::make_shared<RecordingBrowser>();
    std::string caption;
    std::vector<std::string> played;
    std::string failure;
    // Set false by the pane's destructor, which is how a test sees that a pane was closed.
    bool open = true;
};

class RecordingPane : public IPopupPane {
  public:
    explicit RecordingPane(std::shared_ptr<PaneRecord> record) : record_(std::move(record)) {}
    ~RecordingPane() override { record_->open = false; }
    IPopupBrowser& Browser() override { return *record_->browser; }
    void SetCaption(const std::string& caption) override { record_->caption = caption; }
    void PlayRecording(const std::string& vocId) override { record_->played.push_back(vocId); }
    void ShowPageFailure(const std::string& text) override { record_->failure = text; }

  private:
    std::shared_ptr<PaneRecord> record_;
};

class RecordingPopupHost : public IPopupHost {
  public:
    // Records keyed by pane id; creating a pane with an id already present replaces the older
    // record.
    std::map<int, std::shared_ptr<PaneRecord>> panes;
    std::vector<std::string> logView;
    std::vector<std::string> dialLinks;  // telephone links the pages followed
    bool showing = true;

    std::unique_ptr<IPopupPane> CreatePopupPane(int id) override {
        auto record = std::make_shared<PaneRecord>();
        record->id = id;
        panes[id] = record;
        return std::make_unique<RecordingPane>(record);
    }
    bool IsMainWindowShowing() const override { return showing; }
    void AppendLogView(const std::string& line) override { logView.push_back(line); }
    // Only addresses starting with a lowercase 'tel:' are taken and recorded; 'callto:' or an
    // upper-case scheme returns false.
    bool FollowDialLink(const std::string& url) override {
        if (!url.starts_with("tel:"))
            return false;
        dialLinks.push_back(url);
        return true;
    }
    // at() throws std::out_of_range for an id no pane was made with, so a wrong id fails the test
    // instead of reading an empty record.
    PaneRecord& Pane(int id) { return *panes.at(id); }
};

// The main window's dependencies in a test: the manual loop and clock, and a manual 100 ms
// timer whose address goes to `timer` once the window has made it.
inline TMainWindowDeps TestWindowDeps(agent::TRodiZerad& agent, platform::MessageLoop& loop,
                                      const platform::Clock& clock, platform::ManualTimer*& timer) {
    TMainWindowDeps deps;
    deps.agent = &agent;
    deps.loop = &loop;
    deps.clock = &clock;
    // The lambda keeps a reference to the caller's pointer, so that pointer must outlive the deps;
    // the timer it points to is owned by the window and valid only while the window keeps it.
    deps.createTimer = [&timer] {
        auto made = std::make_unique<platform::ManualTimer>();
        timer = made.get();
        return made;
    };
    return deps;
}

class RecordingMainView : public IMainView {
  public:
    std::string number, info, user, company, timer, caption, deviceStatus, networkText;
    bool networkUp = false;
    // Holds the row's address, not a copy, and lightChanges counts every call, even one that
    // repeats the same row.
    const TLightRow* light = nullptr;
    int lightChanges = 0;
    std::vector<std::string> unansweredLines;
    std::string unansweredLabel;
    MainView view = MainView::PopupPages;
    std::vector<std::string> singleLoads;
    std::vector<std::string> logView;
    std::vector<std::string> external;
    std::vector<std::string> played;
    std::vector<core::TAPPMenu> menus;
    std::string businessCaption;
    // Starts at the name SkinNames lists first, the default skin.
    std::string skin = "Android OS (internal)";
    std::vector<std::string> appliedSkins;
    bool showing = false;
    int raised = 0;
    int hoverChecks = 0;
    bool alertChecked = true;
    bool menusCleared = false;
    std::string storageWarning;
    // Both are members, so SingleBrowser and CreatePopupPane hand out objects a test reaches
    // through single and popups.
    RecordingBrowser single;
    RecordingPopupHost popups;

    void SetNumberDisplay(const std::string& t) override { number = t; }
    void SetInfoLabel(const std::string& t) override { info = t; }
    void SetUserLabel(const std::string& t) override { user = t; }
    void SetCompanyLabel(const std::string& t) override { company = t; }
    void SetTimerText(const std::string& t) override { timer = t; }
    void SetLight(const TLightRow& row) override {
        light = &row;
        ++lightChanges;
    }
    void SetWindowCaption(const std::string& t) override { caption = t; }
    void BuildAppMenus(const std::vector<core::TAPPMenu>& m, const std::string& business) override {
        menus = m;
        businessCaption = business;
    }
    void ClearAppMenus() override { menusCleared = true; }
    void MenuHoverCheck() override { ++hoverChecks; }
    void SetDeviceStatus(const std::string& t) override { deviceStatus = t; }
    void SetNetworkState(bool up, const std::string& t) override {
        networkUp = up;
        networkText = t;
    }
    void AddUnansweredLine(const std::string& line, const std::string& label) override {
        unansweredLines.push_back(line);
        unansweredLabel = label;
    }
    void SetStorageWarning(const std::string& t) override { storageWarning = t; }
    void ShowView(MainView v) override { view = v; }
    void LoadSinglePage(const std::string& url) override { singleLoads.push_back(url); }
    IPopupBrowser& SingleBrowser() override { return single; }
    void AppendLogView(const std::string& line) override { logView.push_back(line); }
    std::unique_ptr<IPopupPane> CreatePopupPane(int id) override {
        return popups.CreatePopupPane(id);
    }
    bool IsShowing() const override { return showing; }
    void ShowAndRaise() override {
        showing = true;
        ++raised;
    }
    void OpenExternal(const std::string& url) override { external.push_back(url); }
    void PlayRecording(const std::string& url) override { played.push_back(url); }
    std::string CurrentSkin() const override { return skin; }
    void ApplySkin(const std::string& name) override {
        skin = name;
        appliedSkins.push_back(name);
    }
    bool SystemAlertChecked() const override { return alertChecked; }
    // Each call is appended, so the list shows every queue state in the order it was shown.
    std::vector<TUploadQueueText> uploadQueues;  // every change shown
    void ShowUploadQueue(const TUploadQueueText& queue) override { uploadQueues.push_back(queue); }
};

}  // namespace webhost::testing
