/*
 * Holds the call notification window's state: texts, position, visibility, a running timer and a
 * slide off the screen. Every change is reported through OnChanged. The agent's notifier calls set
 * the state text and place the window at the work area's bottom right through Show; some of them
 * also restart the timer. Show also refreshes the screen-reader announcement, which is counted
 * only when its text changes. A 100 ms periodic timer drives Tick, which refreshes the timer text
 * and moves a missed or hung-up call's window down until it hides. Messages reaching the window's
 * target go to the agent for five known numbers and are logged and dropped otherwise.
 */
#include "client/callwindows/WarnPresenter.h"

#include <cstdio>

#include "client/core/TxtLog.h"
#include "client/service/JsonField.h"
#include "client/service/WindowMessages.h"
#include "platform/Text.h"

using service::JsonFieldText;
using service::WM_SHOW_MAIN;
using service::WM_TRD_CALLERINFO;
using service::WM_TRD_LOG;
using service::WM_TRD_LOGIN;
using service::WM_TRD_LOGOUT;

namespace callwindows {

using core::LogWarn;

// Example: 3725000 ms is 3725 s, giving hours 1, minutes 2 and seconds 5, so "01:02:05". 90000000
// ms (25 h) wraps to "01:00:00". Eight characters and the terminator fit the 16-byte buffer.
std::string ElapsedText(std::int64_t ms) {
    if (ms < 0)
        ms = 0;  // a clock set back shows no negative time
    const std::int64_t seconds = ms / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// target_ is declared after onTrdMsg_, so the forwarder is already set when the target is built
// with its route to Forward.
WarnPresenter::WarnPresenter(platform::MessageLoop& loop, const platform::Clock& clock,
                             std::unique_ptr<platform::PeriodicTimer> timer, Geometry geometry,
                             std::function<void(platform::Message&)> onTrdMsg)
    : clock_(clock),
      timer_(std::move(timer)),
      geometry_(std::move(geometry)),
      onTrdMsg_(std::move(onTrdMsg)),
      target_(loop, [this](platform::Message& m) { Forward(m); }) {
    Show();  // created on top at the bottom right; the agent hides it at once
    // Fills the timer text before the first tick; with no restart yet it shows the clock's time of
    // day.
    UpdateTimerText();
    // A null timer is allowed; then nothing calls Tick by itself, so a slide never advances on its
    // own.
    if (timer_)
        timer_->start(kTickMs, [this] { Tick(); });
}

// The tick callback captures this, so the timer is stopped before the presenter goes away.
WarnPresenter::~WarnPresenter() {
    if (timer_)
        timer_->stop();
}

// Only these five numbers reach onTrdMsg_, and only if one was given; any other number is logged
// and dropped.
void WarnPresenter::Forward(platform::Message& msg) {
    switch (msg.number) {
        case WM_SHOW_MAIN:
        case WM_TRD_LOGIN:
        case WM_TRD_LOGOUT:
        case WM_TRD_LOG:
        case WM_TRD_CALLERINFO:
            if (onTrdMsg_)
                onTrdMsg_(msg);
            break;
        default:
            LogWarn("notification window: message " + std::to_string(msg.number) + " dropped");
            break;
    }
}

void WarnPresenter::Changed() {
    if (OnChanged)
        OnChanged();
}

// A disabled presenter keeps its texts but neither moves nor shows. Without a workArea callback
// the area is all zero and the window lands at (-233, -130). A 1920x1040 area at 0,0 with the
// default size gives left 1687 and top 910. Each call clears the hover and any slide.
void WarnPresenter::Show() {
    if (!enabled_)
        return;
    TScreenRect area;
    if (geometry_.workArea)
        area = geometry_.workArea();
    std::pair<int, int> size{kClientWidth, kClientHeight};
    if (geometry_.windowSize)
        size = geometry_.windowSize();
    // The limit Tick slides the window down to.
    screenBottom_ = area.top + area.height;
    left_ = area.left + area.width - size.first;
    top_ = area.top + area.height - size.second;
    webHot_ = false;
    visible_ = true;
    sliding_ = false;
    Announce();
}

// Example: state "振铃3", number "1001" and an empty name give "振铃，1001". Area and company are never
// part of it.
void WarnPresenter::Announce() {
    // "振铃3" is still the ringing already announced.
    std::string state = texts_.state;
    while (!state.empty() && state.back() >= '0' && state.back() <= '9')
        state.pop_back();
    std::string text;
    for (const std::string* part : {&state, &texts_.callerId, &texts_.name}) {
        if (part->empty())
            continue;
        if (!text.empty())
            text += "，";
        text += *part;
    }
    // When all parts are empty the previous announcement stays. An equal text neither replaces
    // announcement_ nor raises the count.
    if (text.empty() || text == announcement_)
        return;
    announcement_ = text;
    ++announcements_;
}

void WarnPresenter::Replace() {
    if (!visible_ || sliding_)
        return;
    Show();
    Changed();
}

// The text is refreshed at once, so it reads 00:00:00 without waiting for a tick.
void WarnPresenter::RestartTimer() {
    timerStart_ = clock_.now().toMsecs();
    UpdateTimerText();
}

void WarnPresenter::UpdateTimerText() {
    const platform::DateTime now = clock_.now();
    // Before the first restart the start is the date origin: the time of day shows.
    texts_.timer = timerStart_ ? ElapsedText(now.toMsecs() - *timerStart_)
                               : platform::FormatDateTime("hh:nn:ss", now);
}

// Only a ring with an empty number restarts the timer; one with a number keeps the timer running.
void WarnPresenter::ShowRing(const std::string& number) {
    texts_.state = "振铃";
    texts_.callerId = number;
    if (number.empty())
        RestartTimer();
    Show();
    Changed();
}

// Only the state changes. Announce cuts the count, so successive rings give no new announcement.
void WarnPresenter::ShowRingCount(int count) {
    texts_.state = "振铃" + std::to_string(count);
    Show();
    Changed();
}

// Clears the area and name left from an earlier call; the company text stays.
void WarnPresenter::ShowIncoming(const std::string& number) {
    texts_.state = "来电";
    texts_.callerId = number;
    texts_.area.clear();
    texts_.name.clear();
    Show();
    Changed();
}

// corp is ignored. Company and note share one field joined by CRLF. The state is left as it is.
void WarnPresenter::ShowCallerInfo(const std::string& number, const std::string& area,
                                   const std::string& name, const std::string& company,
                                   const std::string& /*corp*/, const std::string& webAddress,
                                   const std::string& webCaption, const std::string& note) {
    texts_.callerId = number;
    texts_.area = area;
    texts_.name = name;
    texts_.company = company + "\r\n" + JsonFieldText(note);
    texts_.webCaption = JsonFieldText(webCaption);
    texts_.webHint = JsonFieldText(webAddress);
    Show();
    Changed();
}

// Show clears sliding_, so the slide must be set after it. Tick starts moving the window once more
// than kSlideRestMs (3 s) has passed since slideStart_.
void WarnPresenter::ShowMissed() {
    texts_.state = "未接";
    Show();
    sliding_ = true;
    slideStart_ = clock_.now().toMsecs();
    Changed();
}

void WarnPresenter::ShowAnswered() {
    texts_.state = "接听";
    RestartTimer();
    Show();
    Changed();
}

void WarnPresenter::ShowCallingOut(const std::string& number) {
    texts_.state = "呼出";
    texts_.callerId = number;
    texts_.company.clear();
    RestartTimer();
    Show();
    Changed();
}

// Same slide as a missed call, with the timer restarted at the hang-up.
void WarnPresenter::ShowHungUp() {
    texts_.state = "挂机";
    RestartTimer();
    Show();
    sliding_ = true;
    slideStart_ = clock_.now().toMsecs();
    Changed();
}

void WarnPresenter::HideWarn() {
    // Off the screen: a window manager would pull a moved-away window back.
    visible_ = false;
    sliding_ = false;
    Changed();
}

// Disabling hides a shown window. Enabling shows nothing until the next notifier call reaches
// Show.
void WarnPresenter::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (visible_ && !enabled)
        HideWarn();
}

// Changed fires only when the hover really switches.
void WarnPresenter::MouseOverWeb(bool over) {
    if (webHot_ == over)
        return;
    webHot_ = over;
    Changed();
}

// The hover is cleared before the address is returned.
std::string WarnPresenter::ClickWeb() {
    MouseOverWeb(false);
    return "http://" + texts_.webHint;
}

// Unlike HideWarn, sliding_ is left as it is, so a running slide keeps moving top_ while the
// window is hidden.
void WarnPresenter::CloseByUser() {
    visible_ = false;
    Changed();
}

// Example: with top_ 910 and screenBottom_ 1040, after the rest the window moves 3 px per 100 ms
// tick. It hides after 44 ticks (910 + 132 = 1042 ≥ 1040), about 4.4 s. Changed fires on every
// tick.
void WarnPresenter::Tick() {
    UpdateTimerText();
    if (sliding_ && clock_.now().toMsecs() - slideStart_ > kSlideRestMs) {
        top_ += kSlideStep;
        // Below the work area's edge the slide ends hidden.
        if (top_ >= screenBottom_) {
            sliding_ = false;
            visible_ = false;
        }
    }
    Changed();
}

}  // namespace callwindows
