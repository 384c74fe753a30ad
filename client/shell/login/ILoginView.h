// The login window as its presenter drives it.
#pragma once

#include <string>

namespace shell {

class ILoginView {
  public:
    virtual ~ILoginView() = default;

    virtual std::string CompanyText() const = 0;  // eCompanyID
    virtual void SetCompanyText(const std::string& text) = 0;
    virtual std::string UserText() const = 0;  // eUserID
    virtual void SetUserText(const std::string& text) = 0;
    virtual std::string PasswordText() const = 0;  // ePSW
    virtual void SetPasswordText(const std::string& text) = 0;
    virtual bool RememberPassword() const = 0;  // cbLogPSW
    virtual void SetRememberPassword(bool on) = 0;
    virtual bool AutoLogin() const = 0;  // cbAutoLogin
    virtual void SetAutoLogin(bool on) = 0;

    virtual void SetNotice(const std::string& text) = 0;  // lbLoginNotice
    virtual void SetTickVisible(bool visible) = 0;        // slTick
    virtual void SetTickText(const std::string& text) = 0;
    virtual void SetLoginEnabled(bool enabled) = 0;  // btnLogin
    // The client height of 254 pixels once a version answer completed.
    virtual void UseCompactHeight() = 0;

    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    // The settings dialog of the first run: modal, without a close button.
    virtual void ShowFirstRunSettings() = 0;
    // The new-version window with the document, created on first use.
    virtual void ShowNewVersion(const std::string& document) = 0;
};

}  // namespace shell
