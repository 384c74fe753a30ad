// The side of the main window that the pop-up manager uses: tab pages with their browser
// forms, and the log view.
#pragma once

#include <memory>
#include <string>

#include "client/webhost/IPopupBrowser.h"

namespace webhost {

// One tab page of the pop-up pages view with its browser form. Destroying it removes the tab.
class IPopupPane {
  public:
    virtual ~IPopupPane() = default;
    virtual IPopupBrowser& Browser() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // The form's own playback window: created on first use, shown, loaded with the recording.
    virtual void PlayRecording(const std::string& vocId) = 0;
    // A text shown over the page when it cannot be shown any more.
    virtual void ShowPageFailure(const std::string& text) = 0;
};

class IPopupHost {
  public:
    virtual ~IPopupHost() = default;
    // A new tab page, made the active page, holding a browser form for pop-up `id`.
    virtual std::unique_ptr<IPopupPane> CreatePopupPane(int id) = 0;
    virtual bool IsMainWindowShowing() const = 0;
    virtual void AppendLogView(const std::string& line) = 0;
    // A page goes to `url`: true when it is a telephone link, which is taken to be dialled
    // and must not be followed.
    virtual bool FollowDialLink(const std::string& url) = 0;
};

}  // namespace webhost
