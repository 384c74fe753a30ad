// The main window: header with number display, state light and application menus, the three
// views (pop-up pages, single page, log), the status bar, the title-bar items, the system and
// skin menus and the tray icon. It shows MainWindowPresenter and forwards the user's actions.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "client/webhost/IMainView.h"
#include "client/webhost/MainWindowPresenter.h"
#include "client/webhost/windows/TfmIEWeb.h"

class QAction;
class QComboBox;
class QLCDNumber;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QSystemTrayIcon;
class QTabWidget;
class QToolButton;
class QActionGroup;

namespace webhost {

class ShrinkingLabel;
class StateLightWidget;
class TfmIEWeb;
class WebEngineBrowser;

class TfmContainer : public QMainWindow, public IMainView {
    Q_OBJECT
  public:
    // Without a message loop or a timer factory in `deps`, the window uses the Qt event loop
    // and Qt timers of the user-interface thread.
    explicit TfmContainer(TMainWindowDeps deps, QWidget* parent = nullptr);
    ~TfmContainer() override;

    MainWindowPresenter& Presenter() { return *presenter_; }
    core::IMainWindow& MainWindow() { return *presenter_; }

    // --- IMainView ---
    void SetNumberDisplay(const std::string& text) override;
    void SetInfoLabel(const std::string& text) override;
    void SetUserLabel(const std::string& text) override;
    void SetCompanyLabel(const std::string& text) override;
    void SetTimerText(const std::string& text) override;
    void SetLight(const TLightRow& row) override;
    void SetWindowCaption(const std::string& text) override;
    void BuildAppMenus(const std::vector<core::TAPPMenu>& menus,
                       const std::string& businessCaption) override;
    void ClearAppMenus() override;
    void MenuHoverCheck() override;
    void SetDeviceStatus(const std::string& text) override;
    void SetNetworkState(bool reachable, const std::string& text) override;
    void AddUnansweredLine(const std::string& line, const std::string& label) override;
    void SetStorageWarning(const std::string& text) override;
    void ShowUploadQueue(const TUploadQueueText& queue) override;
    void ShowView(MainView view) override;
    void LoadSinglePage(const std::string& url) override;
    IPopupBrowser& SingleBrowser() override;
    void AppendLogView(const std::string& line) override;
    std::unique_ptr<IPopupPane> CreatePopupPane(int id) override;
    bool IsShowing() const override;
    void ShowAndRaise() override;
    void OpenExternal(const std::string& url) override;
    void PlayRecording(const std::string& playerUrl) override;
    std::string CurrentSkin() const override { return skin_; }
    void ApplySkin(const std::string& name) override;
    bool SystemAlertChecked() const override;

    // For tests and the screenshot program.
    QTabWidget* PopupTabs() const { return pgctrlMulti; }
    WebEngineBrowser* Chrom() const { return Chrom_; }
    TfmIEWeb* PlaybackWindow() const { return playback_; }
    QMenu* SystemMenu() const { return systemMenu_; }
    bool TrayAvailable() const { return trayAvailable_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildHeader(QWidget* parent);
    void BuildTitleItems(QWidget* parent);
    void BuildViews(QWidget* parent);
    void BuildStatusBar();
    void BuildSystemMenu();
    void BuildSkinMenu();
    void BuildTray();
    void PopUpAppMenu(int index);
    void CloseAppMenu();
    void ExitProgram();

    std::unique_ptr<platform::MessageLoop> ownLoop_;  // when the program gives none
    std::unique_ptr<MainWindowPresenter> presenter_;
    std::string skin_;

    QWidget* pnlHeader = nullptr;
    QLabel* imgLogo = nullptr;
    QLCDNumber* lbTelNo = nullptr;
    QLabel* lbTimer = nullptr;
    StateLightWidget* ledAgent = nullptr;
    ShrinkingLabel* lbTeleInfo = nullptr;
    ShrinkingLabel* lbUser = nullptr;
    ShrinkingLabel* lbCompany = nullptr;
    QWidget* pnlAppMenus = nullptr;
    QLabel* lbBusiness = nullptr;
    std::vector<QLabel*> appMenuLabels_;
    std::vector<QMenu*> appMenus_;
    bool menuOpen_ = false;
    int hoveredLabel_ = -1;
    QPoint menuOrigin_;

    QStackedWidget* views_ = nullptr;
    QTabWidget* pgctrlMulti = nullptr;
    QWidget* pnlSingle = nullptr;
    WebEngineBrowser* Chrom_ = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    ShrinkingLabel* pnlDeviceStatus = nullptr;
    QWidget* pnlNetState = nullptr;
    QLabel* imgNetState = nullptr;
    ShrinkingLabel* lbNetState = nullptr;
    ShrinkingLabel* lbUploadQueue = nullptr;
    QLabel* lbUnanswered = nullptr;
    ShrinkingLabel* lbStorageWarning = nullptr;
    QComboBox* cbUnanswered = nullptr;

    QToolButton* btnSkin = nullptr;
    QMenu* systemMenu_ = nullptr;
    QMenu* skinMenu_ = nullptr;
    QActionGroup* skinGroup_ = nullptr;
    QAction* muSystemAlert = nullptr;
    QAction* muLog = nullptr;

    QSystemTrayIcon* tray_ = nullptr;
    bool trayAvailable_ = false;
    QPointer<TfmIEWeb> playback_;
};

}  // namespace webhost
