// A small HTTP proxy on 127.0.0.1 for the proxy tests: it tunnels CONNECT
// requests to their target and records each one with the local port of its
// connection to the target; any other request is recorded and refused (501).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct ProxiedRequest {
    std::string requestLine;  // "CONNECT 127.0.0.1:8443 HTTP/1.1"
    std::string userAgent;
    int upstreamPort = 0;  // local port of the tunnel's connection to the target; 0: none
};

class ConnectProxy {
  public:
    ConnectProxy();  // listens on a free loopback port
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<ProxiedRequest> Requests() const;

  private:
    void AcceptLoop();
    void Serve(int client);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<ProxiedRequest> requests_;
    std::vector<int> sockets_;  // open connections, shut down at the end
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace testsupport
