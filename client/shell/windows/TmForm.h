// The login window "用户登录": the controls of the sign-in, shown and driven
// by TLoginPresenter; clicks are forwarded.
#pragma once

#include <QWidget>
#include <functional>

#include "client/shell/login/ILoginView.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class TfmNewVer;

class TmForm : public QWidget, public ILoginView {
  public:
    explicit TmForm(QWidget* parent = nullptr);
    ~TmForm() override;

    std::function<void()> OnLogin;
    std::function<void()> OnCancel;
    std::function<void()> OnFirstRunSettings;           // the settings dialog, modal
    std::function<void(const std::string&)> OnUpgrade;  // the new-version window's button

    std::string CompanyText() const override;
    void SetCompanyText(const std::string& text) override;
    std::string UserText() const override;
    void SetUserText(const std::string& text) override;
    std::string PasswordText() const override;
    void SetPasswordText(const std::string& text) override;
    bool RememberPassword() const override;
    void SetRememberPassword(bool on) override;
    bool AutoLogin() const override;
    void SetAutoLogin(bool on) override;
    void SetNotice(const std::string& text) override;
    void SetTickVisible(bool visible) override;
    void SetTickText(const std::string& text) override;
    void SetLoginEnabled(bool enabled) override;
    void UseCompactHeight() override;
    void ShowWindow() override;
    void HideWindow() override;
    void ShowFirstRunSettings() override;
    void ShowNewVersion(const std::string& document) override;

    // Closing through the title bar is the cancel button; the program closes it for good.
    void CloseForGood();

  protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QLineEdit* eCompanyID_;
    QLineEdit* eUserID_;
    QLineEdit* ePSW_;
    QCheckBox* cbLogPSW_;
    QCheckBox* cbAutoLogin_;
    QPushButton* btnLogin_;
    QPushButton* btnCancel_;
    QLabel* lbLoginNotice_;
    QLabel* slTick_;
    TfmNewVer* newVer_ = nullptr;
    bool closing_ = false;
    bool placed_ = false;  // centred on the screen at its first showing
};

}  // namespace shell
