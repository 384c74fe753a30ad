// The call pop-ups: one browser page per call, docked in a tab, that holds its page events
// until its page says it is ready, and the manager that opens, reuses and closes them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/webhost/IPopupHost.h"
#include "client/webhost/PageEvent.h"
#include "client/webhost/SentinelCommand.h"
#include "platform/Clock.h"

namespace webhost {

class TCallDialogs;

class TCallDialog {
  public:
    TCallDialog(TCallDialogs& owner, int id, int numberKind, const std::string& number);
    ~TCallDialog();
    TCallDialog(const TCallDialog&) = delete;
    TCallDialog& operator=(const TCallDialog&) = delete;

    int ID() const { return id_; }
    bool WorkEnd() const { return workEnd_; }
    void SetWorkEnd(bool v) { workEnd_ = v; }
    bool Ready() const { return ready_; }
    bool PageRequested() const { return pageRequested_; }
    int NumberKind() const { return numberKind_; }
    const std::string& Number() const { return number_; }
    PageEvent LastEvent() const { return lastEvent_; }
    std::size_t CachedEvents() const { return cache_.size(); }
    std::string Caption() const;

    void SetCall(int numberKind, const std::string& number);
    void SetNumber(const std::string& number);
    void SendEvent(PageEvent event, const std::string& params);
    void DoLoadEnd(int id);
    void DoReady(int id);

  private:
    void RequestPage();
    void FlushEvents();
    void UpdateCaption();
    bool BeforeNavigate(const std::string& url);
    void RendererGone();
    void PageLeaving(const std::string& url);
    void Execute(const std::string& script);

    TCallDialogs& owner_;
    int id_;
    int numberKind_ = 0;
    std::string number_;
    PageEvent lastEvent_ = PageEvent::None;
    bool pageRequested_ = false;
    bool ready_ = false;
    bool workEnd_ = false;
    bool failed_ = false;  // left after too many renderer crashes
    std::deque<std::pair<PageEvent, std::string>> cache_;
    std::deque<std::int64_t> reloads_;  // times of the recent crash reloads
    std::unique_ptr<IPopupPane> pane_;
};

class TCallDialogs {
  public:
    // `popupUrl` is the pop-up address of the sign-in; each page loads it with "&RANDOM=123".
    TCallDialogs(IPopupHost& host, const platform::Clock& clock, std::string popupUrl);
    ~TCallDialogs();

    int OpenPopup(int numberKind, const std::string& number);
    void SetCurrentNumber(const std::string& number);
    void FireToCurrent(PageEvent event, const std::string& params);
    TCallDialog* FindPopup(int id) const;
    void MarkWorkEnd(int id);
    void RemovePopup(int id);
    // The tab close button: refused for the last tab. Returns whether the tab closed.
    bool CloseTab(int id);

    TCallDialog* Current() const { return current_; }
    std::size_t Count() const { return list_.size(); }
    std::vector<int> Ids() const;

    // Crash reloads allowed per minute and pop-up.
    static constexpr int kMaxReloadsPerMinute = 3;

  private:
    friend class TCallDialog;
    IPopupHost& host_;
    const platform::Clock& clock_;
    std::string popupUrl_;
    int idCounter_ = 10;
    std::vector<std::unique_ptr<TCallDialog>> list_;
    TCallDialog* current_ = nullptr;
};

}  // namespace webhost
