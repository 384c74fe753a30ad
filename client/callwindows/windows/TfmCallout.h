// The dial pad: a number field with "拨 号", the telephone's hook picture and
// twelve keys that fold away. It dials through the agent while off-hook; the
// digits that have gone out show in green and stay.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <array>

#include "client/agent/TRodiZerad.h"
#include "client/callwindows/CalloutPresenter.h"
#include "platform/qt/QtMessageLoop.h"

namespace callwindows {

class TfmCallout : public QWidget {
  public:
    explicit TfmCallout(agent::TRodiZerad& agent, QWidget* parent = nullptr);

    // Shows the pad in front, folded or unfolded as the user left it.
    void ShowPad();
    // Every agent event, forwarded by the main window.
    void HandleAgentEvent(const agent::TAgentEvent& event);
    void SetHook(bool offHook) { presenter_.SetHook(offHook); }
    void SetExpanded(bool expanded) { presenter_.SetExpanded(expanded); }
    // A number from a tel: link or the desktop (see CalloutPresenter::DialHandedOver).
    void DialHandedOver(const std::string& number);

    CalloutPresenter& presenter() { return presenter_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Render();
    // The keyboard as on the pad; false for keys left to the widget.
    bool HandleKey(QKeyEvent* key);

    void ShowSentPart();

    platform::QtMessageLoop loop_;  // before the presenter, which posts to it
    CalloutPresenter presenter_;
    QLabel* ImgOnHook = nullptr;
    QLabel* imgOffhook = nullptr;
    QLabel* slbPlsOffhook = nullptr;
    QLineEdit* eTelNo = nullptr;
    QPushButton* btnCallout = nullptr;
    QToolButton* tbHide = nullptr;
    QToolButton* tbShow = nullptr;
    QToolButton* tbClear = nullptr;
    QWidget* keypad = nullptr;
    std::array<QPushButton*, 12> keys{};  // by tag - 1
};

}  // namespace callwindows
