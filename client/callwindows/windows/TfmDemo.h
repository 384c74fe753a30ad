// The phone simulator: rings the line with a caller's number, answers and
// hangs up, or lifts the receiver and dials, all without a recording box.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <memory>
#include <optional>

#include "client/agent/TRodiZerad.h"
#include "client/callwindows/DemoPresenter.h"
#include "client/callwindows/IPhoneLine.h"

namespace callwindows {

class TfmDemo : public QWidget {
  public:
    struct Options {
        // The signed-in agent's number; the sign-in context's when not given.
        std::optional<std::string> agentNumber;
        const platform::Clock* clock = nullptr;  // the process clock when null
        // Both timers (the 100 ms ring timer, then the 550 ms number pause); Qt timers when null.
        std::function<std::unique_ptr<platform::PeriodicTimer>()> createTimer;
    };

    // Starts the agent's simulated line (StartDemo) when the agent's number checks out.
    explicit TfmDemo(agent::TRodiZerad& agent, QWidget* parent = nullptr);
    TfmDemo(agent::TRodiZerad& agent, Options options, QWidget* parent = nullptr);
    TfmDemo(IPhoneLine& line, Options options, QWidget* parent = nullptr);

    DemoPresenter& presenter() { return *presenter_; }

  private:
    TfmDemo(std::unique_ptr<AgentPhoneLine> agentLine, IPhoneLine* line, Options options,
            QWidget* parent);
    void Build();
    void Render();

    std::unique_ptr<AgentPhoneLine> agentLine_;
    std::unique_ptr<DemoPresenter> presenter_;
    QTabWidget* pcDemo = nullptr;
    QLineEdit* eTelNo = nullptr;
    QLabel* lbTmRing = nullptr;
};

}  // namespace callwindows
