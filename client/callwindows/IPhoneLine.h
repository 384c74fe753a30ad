// What the phone simulator drives: the agent's simulated line.
#pragma once

#include <string>

#include "client/agent/TRodiZerad.h"

namespace callwindows {

// Interface the phone simulator calls: one demo start, and simulated signals, each with a text.
class IPhoneLine {
  public:
    virtual ~IPhoneLine() = default;
    virtual void StartDemo() = 0;
    virtual void SimulateEvent(agent::TSimulatedSignal kind, const std::string& text) = 0;
};

// Passes both calls unchanged to the agent. Only a reference is kept, so the agent must outlive
// this line.
class AgentPhoneLine : public IPhoneLine {
  public:
    explicit AgentPhoneLine(agent::TRodiZerad& agent) : agent_(agent) {}
    void StartDemo() override { agent_.StartDemo(); }
    void SimulateEvent(agent::TSimulatedSignal kind, const std::string& text) override {
        agent_.SimulateEvent(kind, text);
    }

  private:
    agent::TRodiZerad& agent_;
};

}  // namespace callwindows
