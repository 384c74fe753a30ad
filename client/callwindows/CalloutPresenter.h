// The dial pad without its widgets: the number field, the hook picture that
// follows the line, folding, and dialling through the agent.
//
// Each digit reaches the line once: the field's leading `sentLength()`
// characters have gone out since the receiver was lifted, and nothing can take
// them back; a key pressed off-hook, "拨 号" and the lift that a number handed
// over waits for all send only what has not gone out yet.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/agent/AgentEvents.h"
#include "client/callwindows/DialNumber.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"
#include "platform/PeriodicTimer.h"

namespace numberrules {
class TTelRule;
}

namespace callwindows {

class CalloutPresenter {
  public:
    static constexpr int kExpandedHeight = 203;
    static constexpr int kFoldedHeight = 95;
    static constexpr std::size_t kMaxNumberLength = 64;
    static constexpr const char* kPlsOffhook = "请先摘机!";
    // How long a number handed over on-hook waits for the receiver to be lifted.
    static constexpr int kAutoDialMs = 60000;

    // Sends digits on the line; the number sent, or -1 when nothing was (the
    // agent's SendDigits).
    using DigitSender = std::function<int(const std::string&)>;
    // Shows a message the user has to read (the message-box port in programs).
    using Notice = std::function<void(const std::string&)>;

    struct Ports {
        DigitSender send;
        Notice notice;
        const platform::Clock* clock = nullptr;  // the process clock when null
        // Ends the wait of a number handed over on-hook; none: only the clock decides.
        std::unique_ptr<platform::PeriodicTimer> autoDialTimer;
        // Runs the dialling that a lift starts after the agent's event has been handled; at
        // once when null.
        platform::MessageLoop* loop = nullptr;
        // The dial rules in use, for numbers handed over; may answer null.
        std::function<const numberrules::TTelRule*()> rules;
        // The line the pad dials on (the agent's settings); a direct line when empty.
        std::function<TDialLine()> line;
        // The line off-hook carries a conversation or dialled digits (the agent's own state,
        // for what happened before the pad saw the events); optional.
        std::function<bool()> lineInUse;
    };

    explicit CalloutPresenter(Ports ports);
    ~CalloutPresenter();
    CalloutPresenter(const CalloutPresenter&) = delete;
    CalloutPresenter& operator=(const CalloutPresenter&) = delete;

    // Every agent event: off-hook (5) and the start of a conversation (10)
    // lift the picture's receiver, the hang-up (7) puts it back.
    void HandleAgentEvent(const agent::TAgentEvent& event);
    void SetHook(bool offHook);
    void SetExpanded(bool expanded);

    // A key by its tag: 1-9, 10 for "0", 11 for "*", 12 for "#". Off-hook the
    // key goes out at once (after what the field still holds unsent).
    void PressKey(int tag);
    // A key of the keyboard: 0-9, * and # as the pad's keys; others are ignored.
    void TypeKey(char c);
    // Erases the last character unless it has gone out.
    void Backspace();
    void Paste(std::string_view text);
    // "拨 号": sends what the field holds unsent while off-hook; on-hook it
    // asks for the receiver and dials when it is lifted within kAutoDialMs.
    void Dial();
    // Empties the field but for what has gone out.
    void Clear();
    // The field's text set as a whole (a drop, or a program); refused when it
    // does not begin with what has gone out.
    void SetNumber(std::string text);
    // A number from a tel: link or the desktop, with the outside-line digit on an
    // extension line: shown in the field and dialled at once off-hook, or when
    // the receiver is lifted within kAutoDialMs.
    void DialHandedOver(const std::string& text);

    const std::string& number() const { return number_; }
    std::size_t sentLength() const { return sent_; }
    bool offHook() const { return offHook_; }
    bool expanded() const { return expanded_; }
    int height() const { return expanded_ ? kExpandedHeight : kFoldedHeight; }
    bool hintVisible() const { return !offHook_; }
    bool hintHighlighted() const { return hintHighlighted_; }
    // A number waits for the receiver to be lifted.
    bool waitingForLift() const { return waitSince_.has_value(); }

    // Told after every change of what the pad shows.
    std::function<void()> OnChanged;

  private:
    void Append(char key);
    void Changed();
    void Tell(const std::string& text);
    void SendUnsent();
    void WaitForLift();
    void StopWaiting(const char* why);
    void Lifted();
    std::int64_t NowMs() const { return clock_.now().toMsecs(); }

    Ports ports_;
    const platform::Clock& clock_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string number_;
    std::size_t sent_ = 0;
    bool offHook_ = false;
    bool talking_ = false;      // a conversation since event 10
    bool lineDialled_ = false;  // a digit went out on the line since the lift
    bool expanded_ = false;
    bool hintHighlighted_ = false;
    std::optional<std::int64_t> waitSince_;
};

// The key of a tag (1-12), or 0 for any other tag.
char KeyOfTag(int tag);

}  // namespace callwindows
