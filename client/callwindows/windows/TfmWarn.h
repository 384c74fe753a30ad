// The call notification window: a small always-on-top tool window at the
// bottom right of the screen during a call.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

#include "client/agent/ICallNotifier.h"
#include "client/callwindows/WarnPresenter.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"
#include "platform/PeriodicTimer.h"

namespace callwindows {

class TfmWarn : public QWidget, public agent::ICallNotifier {
  public:
    // Opens the web link's address (the desktop's default action unless replaced).
    // Hands an address to the desktop; false when nothing could open it.
    using UrlOpener = std::function<bool(const std::string&)>;

    // clock and timer: the process clock and a Qt timer when null.
    TfmWarn(platform::MessageLoop& loop, std::function<void(platform::Message&)> onTrdMsg,
            const platform::Clock* clock = nullptr,
            std::unique_ptr<platform::PeriodicTimer> timer = nullptr, QWidget* parent = nullptr);
    ~TfmWarn() override;

    void ShowRing(const std::string& number) override { presenter_->ShowRing(number); }
    void ShowRingCount(int count) override { presenter_->ShowRingCount(count); }
    void ShowIncoming(const std::string& number) override { presenter_->ShowIncoming(number); }
    void ShowCallerInfo(const std::string& number, const std::string& area, const std::string& name,
                        const std::string& company, const std::string& corp,
                        const std::string& webAddress, const std::string& webCaption,
                        const std::string& note) override {
        presenter_->ShowCallerInfo(number, area, name, company, corp, webAddress, webCaption, note);
    }
    void ShowMissed() override { presenter_->ShowMissed(); }
    void ShowAnswered() override { presenter_->ShowAnswered(); }
    void ShowCallingOut(const std::string& number) override { presenter_->ShowCallingOut(number); }
    void ShowHungUp() override { presenter_->ShowHungUp(); }
    void HideWarn() override { presenter_->HideWarn(); }
    void SetEnabled(bool enabled) override { presenter_->SetEnabled(enabled); }
    platform::TargetHandle MessageHandle() const override { return presenter_->MessageHandle(); }

    WarnPresenter& presenter() { return *presenter_; }
    void SetUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The window manager tells its frame after the window is mapped.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Render();
    void OpenWeb();

    QLabel* lbCallerID = nullptr;
    QLabel* lbArea = nullptr;
    QLabel* lbState = nullptr;
    QLabel* lbTimer = nullptr;
    QLabel* lbName = nullptr;
    QLabel* lbCompany = nullptr;
    QLabel* lbWeb = nullptr;
    std::unique_ptr<WarnPresenter> presenter_;
    UrlOpener opener_;
    void UpdateFrameExtra();

    QSize frameExtra_{0, 0};  // what the window manager's frame adds to the size
    int announced_ = 0;       // the presenter's announcements spoken so far
};

}  // namespace callwindows
