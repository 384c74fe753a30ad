/*
 * Keeps the dial pad's number field and hook picture in step with the agent's line events and
 * sends keys through the send port. sent_ counts the leading characters of number_ that have gone
 * out; the editing methods keep that prefix, and only SendUnsent advances it. A number handed over
 * on-hook waits in waitSince_ until the lift (Lifted), a conversation or the auto-dial timer ends
 * the wait. Each visible change ends with Changed.
 */
#include "client/callwindows/CalloutPresenter.h"

#include "client/agent/AgentEvents.h"
#include "client/callwindows/DialNumber.h"
#include "client/core/TxtLog.h"
#include "platform/Text.h"

using agent::TAgentEvent;
using agent::TAgentEventKind;

namespace callwindows {

using core::LogMsg;
using core::LogRun;
using core::LogWarn;

char KeyOfTag(int tag) {
    if (tag >= 1 && tag <= 9)
        return static_cast<char>('0' + tag);
    switch (tag) {
        case 10:
            return '0';
        case 11:
            return '*';
        case 12:
            return '#';
        default:
            return 0;
    }
}

// clock_ reads ports_.clock after the move, which works only because ports_ is declared, and so
// initialised, before clock_.
CalloutPresenter::CalloutPresenter(Ports ports)
    : ports_(std::move(ports)),
      clock_(ports_.clock != nullptr ? *ports_.clock : platform::ProcessClock()) {}

// The auto-dial callback captures this, so the timer is stopped before the presenter goes.
CalloutPresenter::~CalloutPresenter() {
    if (ports_.autoDialTimer)
        ports_.autoDialTimer->stop();
}

void CalloutPresenter::Changed() {
    if (OnChanged)
        OnChanged();
}

void CalloutPresenter::Tell(const std::string& text) {
    LogWarn("拨号盘: " + text);
    if (ports_.notice)
        ports_.notice(text);
}

void CalloutPresenter::HandleAgentEvent(const TAgentEvent& event) {
    switch (event.MyEvt) {
        // A lift is a fresh line: the flags are cleared before Lifted may dial a waiting number.
        case TAgentEventKind::OffHook:
            SetHook(true);
            talking_ = false;
            lineDialled_ = false;
            if (waitSince_)
                Lifted();
            break;
        case TAgentEventKind::TalkStarted:
            SetHook(true);
            talking_ = true;
            StopWaiting("通话已开始");
            break;
        case TAgentEventKind::HangUp:
            SetHook(false);
            break;
        case TAgentEventKind::Digit:
            // A digit seen off-hook marks the line as used, so DialHandedOver then refuses a
            // number.
            if (offHook_)
                lineDialled_ = true;
            break;
        default:
            break;
    }
}

void CalloutPresenter::SetHook(bool offHook) {
    if (offHook == offHook_)
        return;
    offHook_ = offHook;
    if (!offHook) {
        // A new lift is a new line: the whole field may be dialled again.
        sent_ = 0;
        talking_ = false;
        lineDialled_ = false;
    }
    hintHighlighted_ = waitSince_.has_value();
    Changed();
}

void CalloutPresenter::SetExpanded(bool expanded) {
    expanded_ = expanded;
    Changed();
}

void CalloutPresenter::Append(char key) {
    if (number_.size() >= kMaxNumberLength) {
        // Off-hook the field keeps the latest keys: the oldest one has gone out.
        if (!(offHook_ && sent_ > 0)) {
            LogWarn("拨号盘: the number is full, key " + std::string(1, key) + " not added");
            return;
        }
        number_.erase(0, 1);
        --sent_;
    }
    number_ += key;
}

void CalloutPresenter::PressKey(int tag) {
    const char key = KeyOfTag(tag);
    if (!key) {
        LogWarn("拨号盘: no key has the tag " + std::to_string(tag));
        return;
    }
    hintHighlighted_ = waitSince_.has_value();
    Append(key);
    if (offHook_)
        SendUnsent();
    Changed();
}

void CalloutPresenter::TypeKey(char c) {
    if (c == '0')
        PressKey(10);
    else if (c >= '1' && c <= '9')
        PressKey(c - '0');
    else if (c == '*')
        PressKey(11);
    else if (c == '#')
        PressKey(12);
}

void CalloutPresenter::Backspace() {
    // Characters up to sent_ have gone out and stay.
    if (number_.size() <= sent_) {
        if (!number_.empty())
            LogMsg("拨号盘: " + number_.substr(0, sent_) + " 已拨出，不能删除");
        return;
    }
    number_.pop_back();
    Changed();
}

void CalloutPresenter::Paste(std::string_view text) {
    const std::string digits = PastedDigits(text);
    // room is zero once the field holds 64 or more characters (SetNumber allows up to 256).
    // Example: 60 characters and a pasted "12345678" keep "1234".
    const std::size_t room = kMaxNumberLength - std::min(number_.size(), kMaxNumberLength);
    if (digits.size() > room)
        LogWarn("拨号盘: the pasted number is cut to " + std::to_string(kMaxNumberLength) +
                " keys");
    number_ += digits.substr(0, room);
    Changed();
}

void CalloutPresenter::SetNumber(std::string text) {
    // A text shorter than the sent prefix also fails this comparison.
    if (text.compare(0, sent_, number_, 0, sent_) != 0) {
        LogWarn("拨号盘: " + number_.substr(0, sent_) + " 已拨出，不能改动");
        Changed();  // the field shows the number again
        return;
    }
    if (text.size() > kMaxNumberLength * 4) {
        LogWarn("拨号盘: the number is cut: too long");
        text.resize(kMaxNumberLength * 4);
    }
    number_ = std::move(text);
    Changed();
}

void CalloutPresenter::Clear() {
    number_.resize(sent_);
    StopWaiting("号码已清除");
    hintHighlighted_ = false;
    Changed();
}

void CalloutPresenter::Dial() {
    // On-hook nothing is sent; the hint is highlighted even when the field is empty and no wait
    // starts.
    if (!offHook_) {
        LogMsg("拨号盘: dialling waits: on-hook");
        if (!number_.empty())
            WaitForLift();
        hintHighlighted_ = true;
        Changed();
        return;
    }
    SendUnsent();
    Changed();
}

void CalloutPresenter::SendUnsent() {
    const std::string unsent = number_.substr(sent_);
    const TDialNumber parsed = ParseDialNumber(unsent);
    if (!parsed.error.empty()) {
        Tell(parsed.error);
        return;
    }
    if (parsed.digits.empty()) {
        LogMsg("拨号盘: nothing to dial");
        return;
    }
    // No send port counts as a failed send.
    const int sent = ports_.send ? ports_.send(parsed.digits) : -1;
    if (sent < 0) {
        Tell("号码 " + parsed.digits + " 未能拨出");
        return;
    }
    // What went out is fixed in the field, with the separators between its digits.
    std::size_t end = sent_;
    // Walks past as many pad keys as were sent, stepping over separators. Example: field "12-34",
    // sent_ 0, 3 keys sent: end stops at 4, fixing "12-3". When every key went out, sent_ takes
    // the whole field, trailing separators too.
    for (int left = sent; left > 0 && end < number_.size(); ++end) {
        if (IsPadKey(number_[end]))
            --left;
    }
    sent_ = sent == static_cast<int>(parsed.digits.size()) ? number_.size() : end;
    if (sent > 0)
        lineDialled_ = true;
    if (sent < static_cast<int>(parsed.digits.size()))
        Tell("号码 " + parsed.digits + " 只拨出了 " + parsed.digits.substr(0, sent));
}

void CalloutPresenter::DialHandedOver(const std::string& text) {
    const std::string shown = platform::SanitizeUtf8(text);
    LogRun("拨号盘: 收到号码 " + shown);
    const TDialNumber n = NormaliseHandedOverNumber(text, ports_.rules ? ports_.rules() : nullptr);
    if (!n.error.empty()) {
        Tell("号码 \"" + shown + "\" 不能拨出: " + n.error);
        return;
    }
    // Off-hook the number would go out at once, so a line that already carries a conversation or
    // digits, seen here or reported by the agent, refuses it.
    if (offHook_ &&
        (talking_ || lineDialled_ || sent_ > 0 || (ports_.lineInUse && ports_.lineInUse()))) {
        Tell("线路正在使用，号码 " + n.digits + " 未拨出");
        return;
    }
    StopWaiting(nullptr);
    // sent_ is zero here: off-hook a sent prefix was refused above, and on-hook it is reset at
    // every hang-up.
    number_ = OnLine(n.digits, ports_.line ? ports_.line() : TDialLine{});
    sent_ = 0;
    hintHighlighted_ = false;
    if (offHook_)
        SendUnsent();
    else
        WaitForLift();
    Changed();
}

void CalloutPresenter::WaitForLift() {
    waitSince_ = NowMs();
    hintHighlighted_ = true;
    LogMsg("拨号盘: 号码 " + number_ + " 等待摘机");
    if (ports_.autoDialTimer) {
        ports_.autoDialTimer->start(kAutoDialMs, [this] {
            StopWaiting("60 秒内未摘机，号码不自动拨出");
            Changed();
        });
    }
}

void CalloutPresenter::StopWaiting(const char* why) {
    if (!waitSince_)
        return;
    waitSince_.reset();
    hintHighlighted_ = false;
    if (ports_.autoDialTimer)
        ports_.autoDialTimer->stop();
    if (why)
        LogMsg(std::string("拨号盘: ") + why);
}

void CalloutPresenter::Lifted() {
    // Called only while a number waits. The clock decides even without a timer. Example: handed
    // over at 10,000 ms and lifted at 75,000 ms: 65,000 > 60,000, so nothing is dialled.
    const std::int64_t since = *waitSince_;
    StopWaiting(nullptr);
    if (NowMs() - since > kAutoDialMs) {
        LogMsg("拨号盘: 60 秒内未摘机，号码不自动拨出");
        return;
    }
    LogMsg("拨号盘: 已摘机，拨出 " + number_.substr(sent_));
    // After the agent has finished the lift: its digits then dial an outside number.
    const auto dial = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired() || !offHook_)
            return;
        SendUnsent();
        Changed();
    };
    if (ports_.loop)
        ports_.loop->enqueue(dial);
    else
        dial();
}

}  // namespace callwindows
