// The dial pad without its widgets: the number field, the hook picture that
// follows the line, folding, and dialling through the agent.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class CalloutPresenter {
  public:
    static constexpr int kExpandedHeight = 203;
    static constexpr int kFoldedHeight = 95;
    static constexpr std::size_t kMaxNumberLength = 64;
    static constexpr const char* kPlsOffhook = "请先摘机!";

    // Sends digits on the line; the number sent, or -1 when nothing was (the
    // agent's SendDigits).
    using DigitSender = std::function<int(const std::string&)>;
    // Shows a message the user has to read (the message-box port in programs).
    using Notice = std::function<void(const std::string&)>;

    explicit CalloutPresenter(DigitSender send, Notice notice = nullptr);

    // Every agent event: off-hook (5) and the start of a conversation (10)
    // lift the picture's receiver, the hang-up (7) puts it back.
    void HandleAgentEvent(int MyEvt, int iParam, const std::string& sParam);
    void SetHook(bool offHook);
    void SetExpanded(bool expanded);

    // A key by its tag: 1-9, 10 for "0", 11 for "*", 12 for "#". Off-hook the
    // tone goes out at once; either way the key is added to the number.
    void PressKey(int tag);
    // A key of the keyboard: 0-9, * and # as the pad's keys; others are ignored.
    void TypeKey(char c);
    void Backspace();
    void Paste(std::string_view text);
    // "拨 号": sends the number's digits while off-hook.
    void Dial();
    void Clear();
    // The field's text set as a whole (a drop, or a program).
    void SetNumber(std::string text);

    const std::string& number() const { return number_; }
    bool offHook() const { return offHook_; }
    bool expanded() const { return expanded_; }
    int height() const { return expanded_ ? kExpandedHeight : kFoldedHeight; }
    bool hintVisible() const { return !offHook_; }
    bool hintHighlighted() const { return hintHighlighted_; }

    // Told after every change of what the pad shows.
    std::function<void()> OnChanged;

  private:
    void Append(char key);
    void Changed();
    void Tell(const std::string& text);

    DigitSender send_;
    Notice notice_;
    std::string number_;
    bool offHook_ = false;
    bool expanded_ = false;
    bool hintHighlighted_ = false;
};

// The key of a tag (1-12), or 0 for any other tag.
char KeyOfTag(int tag);
