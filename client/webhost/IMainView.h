// What the main window's logic asks of its widgets. TfmContainer implements it; tests use a
// recording view.
#pragma once

#include <string>
#include <vector>

#include "client/core/SignInContext.h"
#include "client/webhost/IPopupHost.h"
#include "client/webhost/StateLight.h"
#include "client/webhost/UploadQueueDisplay.h"

namespace webhost {

enum class MainView { PopupPages, SinglePage, Log };

class IMainView {
  public:
    virtual ~IMainView() = default;

    // --- Header ---
    virtual void SetNumberDisplay(const std::string& text) = 0;
    virtual void SetInfoLabel(const std::string& text) = 0;
    virtual void SetUserLabel(const std::string& text) = 0;
    virtual void SetCompanyLabel(const std::string& text) = 0;
    virtual void SetTimerText(const std::string& text) = 0;
    virtual void SetLight(const TLightRow& row) = 0;
    virtual void SetWindowCaption(const std::string& text) = 0;
    // Application menu labels right to left from lbCompany, then the business label.
    virtual void BuildAppMenus(const std::vector<core::TAPPMenu>& menus,
                               const std::string& businessCaption) = 0;
    virtual void ClearAppMenus() = 0;
    // One hover check of an open application menu (the view knows the cursor).
    virtual void MenuHoverCheck() = 0;

    // --- Status bar ---
    virtual void SetDeviceStatus(const std::string& text) = 0;
    virtual void SetNetworkState(bool reachable, const std::string& text) = 0;
    virtual void AddUnansweredLine(const std::string& line, const std::string& label) = 0;
    // The disk warning; empty hides it.
    virtual void SetStorageWarning(const std::string& text) = 0;
    // Records waiting for upload, in the status bar and the tray's hint; hidden when none.
    virtual void ShowUploadQueue(const TUploadQueueText& /*queue*/) {}

    // --- Views ---
    virtual void ShowView(MainView view) = 0;
    virtual void LoadSinglePage(const std::string& url) = 0;
    virtual IPopupBrowser& SingleBrowser() = 0;
    virtual void AppendLogView(const std::string& line) = 0;
    virtual std::unique_ptr<IPopupPane> CreatePopupPane(int id) = 0;

    // --- The window ---
    virtual bool IsShowing() const = 0;
    // Shows the window if hidden and brings it to the foreground.
    virtual void ShowAndRaise() = 0;
    virtual void OpenExternal(const std::string& url) = 0;
    // The main window's own playback window with the player address.
    virtual void PlayRecording(const std::string& playerUrl) = 0;
    virtual std::string CurrentSkin() const = 0;
    virtual void ApplySkin(const std::string& name) = 0;
    virtual bool SystemAlertChecked() const = 0;
};

}  // namespace webhost
