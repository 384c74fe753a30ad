// A call pop-up's browser form, docked in a tab of the pop-up pages view, and the pane by
// which the pop-up manager drives it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "client/webhost/IPopupHost.h"

class QLabel;
class QTabWidget;

namespace webhost {

class TfmIEWeb;
class WebEngineBrowser;

class TfrmPopup : public QWidget {
    Q_OBJECT
  public:
    TfrmPopup(int id, QWidget* parent);
    WebEngineBrowser* Chrom() const { return Chrom_; }
    int PopupId() const { return id_; }
    void ShowFailure(const QString& text);
    // The form's own playback window, created on first use.
    TfmIEWeb* Playback(QWidget* owner);

  private:
    int id_;
    WebEngineBrowser* Chrom_;
    QLabel* failure_;
    QPointer<TfmIEWeb> playback_;
};

// One tab with its form. Destroying the pane removes the tab; the form goes with deleteLater,
// since the pane may be freed from inside one of its browser's notifications.
class PopupPane : public IPopupPane {
  public:
    PopupPane(QTabWidget* tabs, TfrmPopup* form, QWidget* playbackOwner);
    ~PopupPane() override;
    IPopupBrowser& Browser() override;
    void SetCaption(const std::string& caption) override;
    void PlayRecording(const std::string& vocId) override;
    void ShowPageFailure(const std::string& text) override;

  private:
    QPointer<QTabWidget> tabs_;
    QPointer<TfrmPopup> form_;
    QWidget* playbackOwner_;
};

}  // namespace webhost
