#include "client/callwindows/CalloutPresenter.h"

#include "client/agent/AgentEvents.h"
#include "client/callwindows/DialNumber.h"
#include "client/shell/TxtLog.h"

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

CalloutPresenter::CalloutPresenter(DigitSender send, Notice notice)
    : send_(std::move(send)), notice_(std::move(notice)) {}

void CalloutPresenter::Changed() {
    if (OnChanged)
        OnChanged();
}

void CalloutPresenter::Tell(const std::string& text) {
    LogWarn("拨号盘: " + text);
    if (notice_)
        notice_(text);
}

void CalloutPresenter::HandleAgentEvent(int MyEvt, int, const std::string&) {
    if (MyEvt == kEvtOffHook || MyEvt == kEvtTalkStarted) {
        SetHook(true);
    } else if (MyEvt == kEvtHangUp) {
        SetHook(false);
    }
}

void CalloutPresenter::SetHook(bool offHook) {
    if (offHook == offHook_)
        return;
    offHook_ = offHook;
    hintHighlighted_ = false;
    Changed();
}

void CalloutPresenter::SetExpanded(bool expanded) {
    expanded_ = expanded;
    Changed();
}

void CalloutPresenter::Append(char key) {
    if (number_.size() >= kMaxNumberLength) {
        LogWarn("拨号盘: the number is full, key " + std::string(1, key) + " not added");
        return;
    }
    number_ += key;
}

void CalloutPresenter::PressKey(int tag) {
    const char key = KeyOfTag(tag);
    if (!key) {
        LogWarn("拨号盘: no key has the tag " + std::to_string(tag));
        return;
    }
    hintHighlighted_ = false;
    if (offHook_ && send_ && send_(std::string(1, key)) < 0)
        LogWarn(std::string("拨号盘: the tone ") + key + " was not sent");
    Append(key);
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
    if (number_.empty())
        return;
    number_.pop_back();
    Changed();
}

void CalloutPresenter::Paste(std::string_view text) {
    const std::string digits = PastedDigits(text);
    const std::size_t room = kMaxNumberLength - number_.size();
    if (digits.size() > room)
        LogWarn("拨号盘: the pasted number is cut to " + std::to_string(kMaxNumberLength) +
                " keys");
    number_ += digits.substr(0, room);
    Changed();
}

void CalloutPresenter::SetNumber(std::string text) {
    if (text.size() > kMaxNumberLength * 4) {
        LogWarn("拨号盘: the number is cut: too long");
        text.resize(kMaxNumberLength * 4);
    }
    number_ = std::move(text);
    Changed();
}

void CalloutPresenter::Clear() {
    number_.clear();
    hintHighlighted_ = false;
    Changed();
}

void CalloutPresenter::Dial() {
    if (!offHook_) {
        hintHighlighted_ = true;
        LogMsg("拨号盘: dialling refused: on-hook");
        Changed();
        return;
    }
    const TDialNumber parsed = ParseDialNumber(number_);
    if (!parsed.refused.empty()) {
        Tell("号码中有不能拨出的字符 \"" + parsed.refused + "\"");
        return;
    }
    if (parsed.digits.empty()) {
        LogMsg("拨号盘: nothing to dial");
        return;
    }
    const int sent = send_ ? send_(parsed.digits) : -1;
    if (sent < 0) {
        Tell("号码 " + parsed.digits + " 未能拨出");
    } else if (sent < static_cast<int>(parsed.digits.size())) {
        Tell("号码 " + parsed.digits + " 只拨出了 " + parsed.digits.substr(0, sent));
    }
}
