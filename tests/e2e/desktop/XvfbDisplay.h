// A private X server (Xvfb) for the windows of one test; it picks a free display.
#pragma once

#include <memory>
#include <string>

#include "SpawnedProcess.h"

namespace e2e {

class XvfbDisplay {
  public:
    // Starts Xvfb with `screens` X screens of `screen` ("WxHxDEPTH") each; throws when it cannot
    // (the message names the package).
    explicit XvfbDisplay(const std::string& logFile, const std::string& screen = "1366x768x24",
                         int screens = 1);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N"
    const std::string& name() const { return name_; }

  private:
    std::unique_ptr<SpawnedProcess> server_;
    std::string name_;
};

}  // namespace e2e
