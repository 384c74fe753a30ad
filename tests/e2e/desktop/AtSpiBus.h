// A private session bus with the accessibility (AT-SPI) bus behind it, and the
// probe that reads a program's windows through it as a screen reader does.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SpawnedProcess.h"

namespace e2e {

// One showing window as the probe read it.
struct AccessibleWindow {
    std::string role, name;
    int operable = 0, named = 0;
    std::vector<std::string> controls;  // "role \"name\" enabled|disabled" of each one
    std::vector<std::string> unnamed;   // "role path" of each operable control without a name
};

class AtSpiBus {
  public:
    // Starts dbus-daemon on a socket in `folder`; `display` is where the bus's helpers run.
    AtSpiBus(const std::string& folder, const std::string& display);
    ~AtSpiBus();
    AtSpiBus(const AtSpiBus&) = delete;
    AtSpiBus& operator=(const AtSpiBus&) = delete;

    // The variables that put a Qt program (and the probe) on this bus.
    std::map<std::string, std::string> Environment() const;

    // The showing windows of `application`, once one titled `title` shows (empty: any).
    std::vector<AccessibleWindow> Windows(const std::string& application,
                                          const std::string& title = {});
    // The probe's whole answer of the last Windows(), for failure messages.
    const std::string& LastTree() const { return lastTree_; }

    // Listens for alerts of `application` for `seconds`; output in `outputFile`, one
    // "alert ..." line each. Returns once the listener is registered.
    std::unique_ptr<SpawnedProcess> ListenForAlerts(const std::string& application, int seconds,
                                                    const std::string& outputFile);

  private:
    std::string address_, display_;
    std::unique_ptr<SpawnedProcess> daemon_;
    std::string lastTree_;
};

}  // namespace e2e
