// A real agent on the simulated line: not signed in, a fake clock, timers
// that tick by it, the dial rules of the program folder, and the headless
// notification window; the agent's events are recorded with their time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestLog.h"
#include "TimedTimers.h"
#include "client/agent/TRodiZerad.h"
#include "client/callwindows/WarnPresenter.h"
#include "platform/ManualMessageLoop.h"
#include "platform/MessageBox.h"

// Member order matters: the log, the timers and start bind to clock, which is declared first. The
// factory is built before the constructor body runs InitAgent.
class DemoLine {
  public:
    // The recording message box is installed before the agent is built, so any box the agent shows
    // is recorded. std::filesystem::copy_file with its default options throws if DialRule.xml
    // already exists in the folder.
    DemoLine()
        : log(&clock), timers(clock), box(std::make_shared<platform::RecordingMessageBox>()) {
        platform::SetMessageBoxPort(box);
        std::filesystem::copy_file(CALLWINDOWS_DIAL_RULES, program.file("DialRule.xml"));
        agent::TAgentPorts ports;
        ports.clock = &clock;
        ports.createTimer = [this] { return timers.Make(); };
        ports.notifiers = &factory;
        ports.programFolder = program.folder();
        agent = std::make_unique<agent::TRodiZerad>(std::move(ports));
        // Each event is recorded as "code,iParam,sParam" with its ms since start; for example, a
        // first ring is "2,1,".
        agent->OnDevEvent = [this](const agent::TAgentEvent& e) {
            events.push_back(std::to_string(agent::EventCode(e.MyEvt)) + "," +
                             std::to_string(e.iParam) + "," + e.sParam);
            times.push_back(clock.now().toMsecs() - start);
        };
        agent->InitAgent();
    }
    // The agent goes first, so its teardown still sees the recording message box.
    ~DemoLine() {
        agent.reset();
        platform::SetMessageBoxPort(nullptr);
    }

    // Clears both lists together so events and times stay in step.
    std::vector<std::string> Take() {
        times.clear();
        return std::exchange(events, {});
    }
    // The window created most recently; it is null until the agent has created one.
    callwindows::WarnPresenter& Warn() { return *factory.last; }

    platform::FakeClock clock{{2024, 3, 15, 9, 30, 12, 0}};
    TestLog log;
    platform::ManualMessageLoop loop;
    TimedTimers timers;
    testsupport::TempDir program;
    std::shared_ptr<platform::RecordingMessageBox> box;
    std::unique_ptr<agent::TRodiZerad> agent;
    std::vector<std::string> events;
    std::vector<std::int64_t> times;  // ms since `start`, one per event
    std::int64_t start = clock.now().toMsecs();

  private:
    // Each window gets the test loop, the clock, a clock-driven timer and an empty Geometry, so
    // Show places it from a zero area.
    struct Factory : agent::ICallNotifierFactory {
        explicit Factory(DemoLine& o) : owner(o) {}
        std::unique_ptr<agent::ICallNotifier> CreateNotifier(
            std::function<void(platform::Message&)> onTrdMsg) override {
            auto w = std::make_unique<callwindows::WarnPresenter>(
                owner.loop, owner.clock, owner.timers.Make(),
                callwindows::WarnPresenter::Geometry{}, std::move(onTrdMsg));
            last = w.get();
            return w;
        }
        DemoLine& owner;
        callwindows::WarnPresenter* last = nullptr;
    } factory{*this};
};
