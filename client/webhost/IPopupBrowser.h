// What the pop-ups and the main window need of an embedded browser. The Qt WebEngine browser
// implements it; tests use a recording one.
#pragma once

#include <functional>
#include <string>

namespace webhost {

class IPopupBrowser {
  public:
    virtual ~IPopupBrowser() = default;

    virtual void LoadUrl(const std::string& url) = 0;
    // Runs a script in the main frame of the loaded page.
    virtual void RunScript(const std::string& script) = 0;

    // Set by the owner. OnBeforeNavigate returns true to cancel the navigation.
    std::function<bool(const std::string& url)> OnBeforeNavigate;
    std::function<void()> OnLoadEnd;
    // The main frame goes to another address (a navigation that was not cancelled).
    std::function<void(const std::string& url)> OnMainFrameNavigation;
    // The page's renderer process ended (crashed or was killed).
    std::function<void()> OnRendererGone;
};

}  // namespace webhost
