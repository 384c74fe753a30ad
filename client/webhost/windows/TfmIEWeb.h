// The recording playback window: a small tool window, always on top, that shows the service's
// player page. Closing it only hides it.
#pragma once

#include <QWidget>

#include <string>

namespace webhost {

class WebEngineBrowser;

class TfmIEWeb : public QWidget {
    Q_OBJECT
  public:
    explicit TfmIEWeb(QWidget* parent = nullptr);
    // Shows the window and loads the player address.
    void PlayVoc(const std::string& playerUrl);
    WebEngineBrowser* Browser() const { return WebBrowser1; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    WebEngineBrowser* WebBrowser1;
};

}  // namespace webhost
