// The demo service program on a loopback port, with its admin API: faults,
// settings, the request journal and what it stored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SpawnedProcess.h"
#include "tools/demo-service/src/JsonText.h"

namespace e2e {

using demo::Json;

class DemoServiceProcess {
  public:
    DemoServiceProcess(std::string program, std::string dataDir, std::string logFile);
    ~DemoServiceProcess();

    // Starts it: on a free port the first time, on the same port again after Stop.
    void Start();
    void Stop();
    bool running() const { return process_ != nullptr; }
    int port() const { return port_; }
    std::string BaseUrl() const {
        return (tlsCert_.empty() ? "http://127.0.0.1:" : "https://127.0.0.1:") +
               std::to_string(port_);
    }
    // HTTPS from the next Start on, with this certificate and key. The admin requests do
    // not check it: tests serve certificates that the client must refuse.
    void UseTls(std::string certFile, std::string keyFile) {
        tlsCert_ = std::move(certFile);
        tlsKey_ = std::move(keyFile);
    }

    Json Admin(const std::string& method, const std::string& path, const std::string& body = "");
    // Requests received (admin requests excluded), oldest first; those after `seq` only.
    std::vector<Json> Requests(long long seq = 0);
    // Targets of the requests whose raw target contains `text`.
    std::vector<std::string> TargetsContaining(const std::string& text);
    // What the pop-up page reported receiving: "event handle params", in order.
    std::vector<std::string> PageEvents();
    Json CallLogs() { return Admin("GET", "/admin/calllogs")["callLogs"]; }
    Json Recordings() { return Admin("GET", "/admin/recordings")["recordings"]; }

  private:
    std::string program_, dataDir_, logFile_;
    std::string tlsCert_, tlsKey_;
    int port_ = 0;
    std::unique_ptr<SpawnedProcess> process_;
};

// Percent-decodes a query value.
std::string PercentDecode(const std::string& text);

}  // namespace e2e
