/*
 * Builds a pop-up's tab page and the PopupPane adapter through which the pop-up manager reaches
 * it. The page is a hidden failure banner above a WebEngineBrowser tagged with the pop-up id. The
 * pane holds the tab widget and the form through QPointer, so most of its methods check for null
 * first and do nothing once Qt has destroyed either. Recording playback goes through a TfmIEWeb
 * that each form creates on first use, parented to the owner widget the pane was given.
 */
#include "client/webhost/windows/TfrmPopup.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/webhost/MainWindowPresenter.h"
#include "client/webhost/windows/TfmIEWeb.h"
#include "client/webhost/windows/WebEngineBrowser.h"
#include "platform/qt/QtText.h"

namespace webhost {

TfrmPopup::TfrmPopup(int id, QWidget* parent) : QWidget(parent), id_(id) {
    setObjectName(QStringLiteral("frmPopup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    failure_ = new QLabel(this);
    failure_->setObjectName(QStringLiteral("lbPageFailure"));
    failure_->setStyleSheet(QStringLiteral("background:#fde2e2;color:#900;padding:4px;"));
    // The banner stays hidden until ShowFailure gives it its text.
    failure_->hide();
    layout->addWidget(failure_);
    Chrom_ = new WebEngineBrowser(this);
    Chrom_->setObjectName(QStringLiteral("Chrom"));
    Chrom_->setProperty("popupId", id);
    layout->addWidget(Chrom_);
}

void TfrmPopup::ShowFailure(const QString& text) {
    failure_->setText(text);
    failure_->show();
}

TfmIEWeb* TfrmPopup::Playback(QWidget* owner) {
    // The window is created once per form. If it is destroyed, for example together with its
    // owner, the QPointer turns null and the next call builds a new one.
    if (!playback_)
        playback_ = new TfmIEWeb(owner);
    return playback_;
}

PopupPane::PopupPane(QTabWidget* tabs, TfrmPopup* form, QWidget* playbackOwner)
    : tabs_(tabs), form_(form), playbackOwner_(playbackOwner) {}

PopupPane::~PopupPane() {
    if (!form_)
        return;
    if (tabs_) {
        // The tab is found by its widget rather than by a stored index, because other tabs may
        // have been removed since the pane was made. An index of -1 means the form is no longer in
        // the tab widget.
        const int index = tabs_->indexOf(form_);
        if (index >= 0)
            tabs_->removeTab(index);
    }
    // The form is hidden at once, because after removeTab it lives on until the deferred deletion
    // runs.
    form_->hide();
    form_->deleteLater();
}

IPopupBrowser& PopupPane::Browser() {
    return *form_->Chrom();
}

void PopupPane::SetCaption(const std::string& caption) {
    if (!tabs_ || !form_)
        return;
    const int index = tabs_->indexOf(form_);
    if (index >= 0)
        tabs_->setTabText(index, platform::ToQString(caption));
}

void PopupPane::PlayRecording(const std::string& vocId) {
    // PlayerUrl builds the player page address from the recording id, and the form's own playback
    // window then loads it.
    if (form_)
        form_->Playback(playbackOwner_)->PlayVoc(MainWindowPresenter::PlayerUrl(vocId));
}

void PopupPane::ShowPageFailure(const std::string& text) {
    if (form_)
        form_->ShowFailure(platform::ToQString(text));
}

}  // namespace webhost
