// The call notification window without its widgets: texts, place, the
// running timer, the slide out of the screen, and the worker messages it
// hands to the agent. The window shows what this holds and forwards the
// user's actions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/agent/ICallNotifier.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"
#include "platform/PeriodicTimer.h"

namespace callwindows {

struct TScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
};

class WarnPresenter : public agent::ICallNotifier {
  public:
    static constexpr int kClientWidth = 233;
    static constexpr int kClientHeight = 130;
    static constexpr int kTickMs = 100;
    static constexpr int kSlideRestMs = 3000;
    static constexpr int kSlideStep = 3;

    struct Texts {
        std::string state, callerId, area, name, company, webCaption, webHint, timer;
    };

    // The screen's work area and the window's outer size, asked at every Show.
    struct Geometry {
        std::function<TScreenRect()> workArea;
        std::function<std::pair<int, int>()> windowSize;
    };

    WarnPresenter(platform::MessageLoop& loop, const platform::Clock& clock,
                  std::unique_ptr<platform::PeriodicTimer> timer, Geometry geometry,
                  std::function<void(platform::Message&)> onTrdMsg);
    ~WarnPresenter() override;

    // ICallNotifier
    void ShowRing(const std::string& number) override;
    void ShowRingCount(int count) override;
    void ShowIncoming(const std::string& number) override;
    void ShowCallerInfo(const std::string& number, const std::string& area, const std::string& name,
                        const std::string& company, const std::string& corp,
                        const std::string& webAddress, const std::string& webCaption,
                        const std::string& note) override;
    void ShowMissed() override;
    void ShowAnswered() override;
    void ShowCallingOut(const std::string& number) override;
    void ShowHungUp() override;
    void HideWarn() override;
    void SetEnabled(bool enabled) override;
    platform::TargetHandle MessageHandle() const override { return target_.handle(); }

    // Places a window that shows at the bottom right again, for a window whose
    // outer size has become known; one that is hidden or sliding stays.
    void Replace();

    // The user's actions.
    void MouseOverWeb(bool over);
    // The address to open: "http://" + the link's hint.
    std::string ClickWeb();
    void CloseByUser();

    // One tick of the 100 ms timer.
    void Tick();

    // What the window shows.
    const Texts& texts() const { return texts_; }
    int left() const { return left_; }
    int top() const { return top_; }
    bool visible() const { return visible_; }
    bool enabled() const { return enabled_; }
    bool webHot() const { return webHot_; }
    bool sliding() const { return sliding_; }
    // What a screen reader says of the call shown: "state，number，name", the ring count left
    // out; and a number that grows with each new announcement.
    const std::string& announcement() const { return announcement_; }
    int announcements() const { return announcements_; }

    // Told after every change of texts, place or visibility.
    std::function<void()> OnChanged;

  private:
    void Show();
    void RestartTimer();
    void UpdateTimerText();
    void Changed();
    void Announce();
    void Forward(platform::Message& msg);

    const platform::Clock& clock_;
    std::unique_ptr<platform::PeriodicTimer> timer_;
    Geometry geometry_;
    std::function<void(platform::Message&)> onTrdMsg_;
    platform::MessageTarget target_;
    Texts texts_;
    bool enabled_ = true;
    bool visible_ = false;
    bool webHot_ = false;
    bool sliding_ = false;
    int left_ = 0, top_ = 0;
    std::string announcement_;
    int announcements_ = 0;
    int screenBottom_ = 0;
    std::optional<std::int64_t> timerStart_;  // none until the first restart
    std::int64_t slideStart_ = 0;
};

// "hh:nn:ss" of a time span; hours past a day wrap as in a time of day.
std::string ElapsedText(std::int64_t ms);

}  // namespace callwindows
