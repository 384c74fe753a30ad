// An HTTPS server of cpp-httplib on a free loopback port, serving on a thread
// of its own once the test has set its handlers and called Start.
#pragma once

#include <httplib.h>

#include <thread>

#include "tests/support/TestCa.h"

namespace testsupport {

class LoopbackTlsServer {
  public:
    explicit LoopbackTlsServer(const IssuedCertificate& cert)
        : server(cert.certFile.c_str(), cert.keyFile.c_str()) {}
    ~LoopbackTlsServer() {
        if (thread_.joinable()) {
            server.stop();
            thread_.join();
        }
    }
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    // False when the certificate or the port could not be used.
    bool Start() {
        port_ = server.is_valid() ? server.bind_to_any_port("127.0.0.1") : -1;
        if (port_ <= 0)
            return false;
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // stop() only ends a loop that has begun.
        while (!server.is_running())
            std::this_thread::yield();
        return true;
    }
    int port() const { return port_; }

    httplib::SSLServer server;

  private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace testsupport
