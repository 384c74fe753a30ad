// What the phone simulator drives: the agent's simulated line.
#pragma once

#include <string>

#include "client/agent/TRodiZerad.h"

class IPhoneLine {
  public:
    virtual ~IPhoneLine() = default;
    virtual void StartDemo() = 0;
    // Line signal kinds: 1 on-hook, 3 ring, 4 caller number, 5 off-hook, 6 digit.
    virtual void SimulateEvent(int kind, const std::string& text) = 0;
};

class AgentPhoneLine : public IPhoneLine {
  public:
    explicit AgentPhoneLine(TRodiZerad& agent) : agent_(agent) {}
    void StartDemo() override { agent_.StartDemo(); }
    void SimulateEvent(int kind, const std::string& text) override {
        agent_.SimulateEvent(kind, text);
    }

  private:
    TRodiZerad& agent_;
};
