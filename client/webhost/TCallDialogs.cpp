/*
 * Keeps one browser pop-up per call and passes the call's page events into it as script calls.
 * Each TCallDialog holds events in cache_ until its page sends the page-ready command, which
 * BeforeNavigate catches in a navigation, and then flushes them in order. Leaving the page or a
 * renderer crash clears ready_ again, so events wait for the next page. TCallDialogs owns the
 * dialogs in list_ and points current_ at the one that gets events. It reuses a dialog whose work
 * has ended for the next call and removes dialogs on work end or tab close, always keeping one. A
 * dialog's work-end command can make the owner destroy that same dialog from inside its own
 * callback.
 */
#include "client/webhost/TCallDialogs.h"

#include <algorithm>
#include <exception>

#include "client/core/TxtLog.h"
#include "client/webhost/PageEvent.h"
#include "platform/Text.h"

using core::LogError;
using core::LogMsg;
using core::LogRun;
using core::LogWarn;

namespace webhost {
namespace {

constexpr int kSyncStrategy = 0;
constexpr const char* kRandomSuffix = "&RANDOM=123";

// Joins the log head, the sync strategy value, the dialog id, the event's numeric code and its
// params into one line.
std::string EventLine(const char* head, int id, PageEvent event, const std::string& params) {
    return std::string(head) + " 同步策略[" + std::to_string(kSyncStrategy) +
           "] Handle:" + std::to_string(id) + ",Event:" + std::to_string(PageEventCode(event)) +
           ",Params:" + params;
}

}  // namespace

// --- TCallDialog ---

TCallDialog::TCallDialog(TCallDialogs& owner, int id, int numberKind, const std::string& number)
    : owner_(owner), id_(id) {
    // The hooks below capture this, so they must not outlive the dialog; the destructor clears
    // them.
    pane_ = owner_.host_.CreatePopupPane(id_);
    IPopupBrowser& browser = pane_->Browser();
    browser.OnBeforeNavigate = [this](const std::string& url) { return BeforeNavigate(url); };
    browser.OnLoadEnd = [this] { DoLoadEnd(id_); };
    browser.OnRendererGone = [this] { RendererGone(); };
    browser.OnMainFrameNavigation = [this](const std::string& url) { PageLeaving(url); };
    SetCall(numberKind, number);
    // The page is loaded now only while the main window shows; otherwise the first SendEvent loads
    // it.
    pageRequested_ = false;
    ready_ = false;
    if (owner_.host_.IsMainWindowShowing())
        RequestPage();
}

TCallDialog::~TCallDialog() {
    // Clears the hooks before pane_ is destroyed with the other members, so a callback raised
    // during that teardown finds nothing to call.
    if (pane_) {
        IPopupBrowser& browser = pane_->Browser();
        browser.OnBeforeNavigate = nullptr;
        browser.OnLoadEnd = nullptr;
        browser.OnRendererGone = nullptr;
        browser.OnMainFrameNavigation = nullptr;
    }
}

std::string TCallDialog::Caption() const {
    // A numberKind above 1 gives "<", any other gives ">". For example, kind 2, number 123 and a
    // last event of Ring give "<123" followed by the ring word.
    std::string caption = numberKind_ > 1 ? "<" : ">";
    caption += number_;
    switch (lastEvent_) {
        case PageEvent::Ring:
            caption += " 振铃";
            break;
        case PageEvent::Answer:
            caption += " 通话";
            break;
        case PageEvent::Onhook:
            caption += " 挂机";
            break;
        case PageEvent::Unanswer:
            caption += " 未接";
            break;
        default:
            break;
    }
    return caption;
}

void TCallDialog::UpdateCaption() {
    pane_->SetCaption(Caption());
}

void TCallDialog::SetCall(int numberKind, const std::string& number) {
    numberKind_ = numberKind;
    number_ = number;
    // A reused dialog counts as a live call again until the next work-end command.
    workEnd_ = false;
    UpdateCaption();
}

void TCallDialog::SetNumber(const std::string& number) {
    number_ = number;
    UpdateCaption();
}

void TCallDialog::RequestPage() {
    pageRequested_ = true;
    ready_ = false;
    // pageRequested_ stays true, so later events do not retry the load; they only wait in cache_.
    if (owner_.popupUrl_.empty()) {
        LogWarn("没有弹屏页面地址，会话窗口不加载页面 Handle:" + std::to_string(id_));
        return;
    }
    pane_->Browser().LoadUrl(owner_.popupUrl_ + kRandomSuffix);
}

void TCallDialog::Execute(const std::string& script) {
    pane_->Browser().RunScript(script);
}

void TCallDialog::SendEvent(PageEvent event, const std::string& params) {
    lastEvent_ = event;
    UpdateCaption();
    if (!pageRequested_ && owner_.host_.IsMainWindowShowing())
        RequestPage();
    // Cached events go out first, so the page sees all events in the order they were sent.
    if (ready_) {
        FlushEvents();
        LogMsg(EventLine("向APP发送事件", id_, event, params));
        Execute(FormatPageEvent(event, id_, params));
        return;
    }
    cache_.emplace_back(event, params);
    owner_.host_.AppendLogView("[" + platform::FormatDateTime("hh:nn:ss", owner_.clock_.now()) +
                               "] 缓存一个事件 Event:" + std::to_string(PageEventCode(event)) +
                               " sParam:" + params);
}

void TCallDialog::FlushEvents() {
    if (cache_.empty()) {
        owner_.host_.AppendLogView("无缓冲的事件");
        return;
    }
    owner_.host_.AppendLogView("延时发送 " + std::to_string(cache_.size()) + " 个缓冲事件.");
    while (!cache_.empty()) {
        // The pair is copied before pop_front, because the front element is destroyed by the pop.
        const auto [event, params] = cache_.front();
        cache_.pop_front();
        const std::string call = FormatPageEvent(event, id_, params);
        owner_.host_.AppendLogView("发送缓冲事件: " + call);
        LogMsg(EventLine("向APP发送一个缓存的事件", id_, event, params));
        Execute(call);
    }
}

void TCallDialog::DoLoadEnd(int id) {
    LogMsg("页面加载完成 Handle:" + std::to_string(id) + " MyHandle:" + std::to_string(id_));
    // The end of a load alone never makes the dialog ready; it only flushes when the page already
    // said it was ready.
    if (id == id_ && ready_)
        FlushEvents();
}

void TCallDialog::DoReady(int id) {
    LogMsg("APP准备好接收事件 Handle:" + std::to_string(id) + " MyHandle:" + std::to_string(id_));
    if (id != id_)
        return;
    ready_ = true;
    FlushEvents();
}

bool TCallDialog::BeforeNavigate(const std::string& url) {
    // true keeps the current page; false lets the navigation go on. Dial links are handled before
    // sentinel commands.
    if (owner_.host_.FollowDialLink(url))
        return true;
    TSentinelCommand command;
    std::string reason;
    switch (ParseSentinelUrl(url, command, reason)) {
        case SentinelParse::NotSentinel:
            return false;
        case SentinelParse::Unreadable:
            LogWarn("页面命令无法读取 Handle:" + std::to_string(id_) + " " + reason);
            return true;  // a broken command never leaves the page
        case SentinelParse::Command:
            break;
    }
    switch (command.ActID) {
        case kActWorkEnd:
            // May free this pop-up; nothing of it is used afterwards.
            owner_.MarkWorkEnd(command.HandleID);
            return true;
        case kActPlayRecording:
            pane_->PlayRecording(command.sParam);
            return true;
        case kActPageReady:
            DoReady(id_);
            return true;
        default:
            LogWarn("未知的页面命令 ActID:" + std::to_string(command.ActID) +
                    " Handle:" + std::to_string(id_));
            return true;
    }
}

void TCallDialog::PageLeaving(const std::string& url) {
    // A page that never said it was ready has nothing to revoke.
    if (!ready_)
        return;
    // The next page has to say again that it is ready; until then events are held.
    ready_ = false;
    const std::string text = "会话页面转到新地址，等待新页面准备好 Handle:" + std::to_string(id_) +
                             " " + url.substr(0, 200);
    LogWarn(text);
    owner_.host_.AppendLogView(text);
}

void TCallDialog::RendererGone() {
    ready_ = false;
    const std::int64_t now = owner_.clock_.now().toMsecs();
    // Keeps only reloads from the last 60 s. With kMaxReloadsPerMinute at 3, crashes at 0, 10 and
    // 20 s each reload, and a fourth at 30 s finds three entries and gives up. failed_ then stays
    // set, so later crashes also give up.
    while (!reloads_.empty() && now - reloads_.front() >= 60000)
        reloads_.pop_front();
    if (failed_ || static_cast<int>(reloads_.size()) >= TCallDialogs::kMaxReloadsPerMinute) {
        failed_ = true;
        const std::string text =
            "页面进程多次异常退出，已停止重新加载 Handle:" + std::to_string(id_);
        LogError(text);
        owner_.host_.AppendLogView(text);
        pane_->ShowPageFailure("页面多次异常退出，无法显示。");
        return;
    }
    reloads_.push_back(now);
    const std::string text =
        "页面进程异常退出，重新加载页面，等待页面准备好 Handle:" + std::to_string(id_) +
        " 缓存事件:" + std::to_string(cache_.size());
    LogWarn(text);
    owner_.host_.AppendLogView(text);
    // cache_ is kept across the reload and flushed once the new page is ready.
    RequestPage();
}

// --- TCallDialogs ---

TCallDialogs::TCallDialogs(IPopupHost& host, const platform::Clock& clock, std::string popupUrl)
    : host_(host), clock_(clock), popupUrl_(std::move(popupUrl)) {}

TCallDialogs::~TCallDialogs() {
    // current_ is cleared before the dialogs it points into are destroyed.
    current_ = nullptr;
    list_.clear();
}

int TCallDialogs::OpenPopup(int numberKind, const std::string& number) {
    // The first dialog whose work ended takes the new call and keeps its id and page.
    for (auto& dialog : list_) {
        if (dialog->WorkEnd()) {
            current_ = dialog.get();
            dialog->SetCall(numberKind, number);
            return dialog->ID();
        }
    }
    // idCounter_ starts at 10, so the first dialog gets id 11, and each new one gets the next
    // number.
    auto dialog = std::make_unique<TCallDialog>(*this, ++idCounter_, numberKind, number);
    current_ = dialog.get();
    list_.push_back(std::move(dialog));
    return current_->ID();
}

void TCallDialogs::SetCurrentNumber(const std::string& number) {
    if (current_ != nullptr)
        current_->SetNumber(number);
}

void TCallDialogs::FireToCurrent(PageEvent event, const std::string& params) {
    if (current_ == nullptr) {
        LogRun("发送消息，会话窗口已经不存在，已被话务员关闭");
        return;
    }
    // An exception from the page call is logged, so it does not reach the caller that raised the
    // event.
    try {
        current_->SendEvent(event, params);
    } catch (const std::exception& e) {
        LogError("FireEvt (" + std::to_string(PageEventCode(event)) + "," + params + ") " +
                 e.what());
    }
}

TCallDialog* TCallDialogs::FindPopup(int id) const {
    for (const auto& dialog : list_)
        if (dialog->ID() == id)
            return dialog.get();
    return nullptr;
}

void TCallDialogs::MarkWorkEnd(int id) {
    TCallDialog* dialog = FindPopup(id);
    if (dialog == nullptr) {
        LogWarn("工作完成的会话窗口不存在 Handle:" + std::to_string(id));
        return;
    }
    dialog->SetWorkEnd(true);
    // The last dialog stays open, marked for reuse by the next OpenPopup.
    if (list_.size() < 2)
        return;
    RemovePopup(id);
}

void TCallDialogs::RemovePopup(int id) {
    const auto it = std::find_if(list_.begin(), list_.end(),
                                 [id](const auto& dialog) { return dialog->ID() == id; });
    if (it == list_.end())
        return;
    // Removing the current dialog leaves current_ null, so FireToCurrent logs instead of sending
    // until the next OpenPopup.
    if (current_ == it->get())
        current_ = nullptr;
    // The dialog is destroyed when gone leaves scope, after the list no longer holds it.
    std::unique_ptr<TCallDialog> gone = std::move(*it);
    list_.erase(it);
}

bool TCallDialogs::CloseTab(int id) {
    // Refuses when only one tab is left; an id that matches no dialog still returns true.
    if (list_.size() <= 1)
        return false;
    try {
        RemovePopup(id);
    } catch (const std::exception& e) {
        LogError(std::string("关闭会话窗口异常 ") + e.what());
    }
    return true;
}

std::vector<int> TCallDialogs::Ids() const {
    std::vector<int> ids;
    for (const auto& dialog : list_)
        ids.push_back(dialog->ID());
    return ids;
}

}  // namespace webhost
