// Load test of the demo service: M=1001 requests over loopback from several keep-alive
// connections, bounded in count and in time. Prints the requests per second.
//
//   quorvel-demo-loadtest [--requests 20000] [--connections 4] [--seconds 30] [--port P]
//
// Without --port it starts the service in-process on an ephemeral port, with its request
// log written to /dev/null.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "client/service/ApiSignature.h"
#include "platform/Text.h"
#include "tools/demo-service/src/DemoService.h"

using service::Md5Hex;

namespace {

// Defaults for absent flags. Port 0 means the service is started in-process.
struct Settings {
    int requests = 20000;
    int connections = 4;
    int seconds = 30;
    int port = 0;
};

// Reads flags as name/value pairs, parsing each value with a default of -1, so any value below 0
// is refused, as is an unknown flag. A --connections of 0 becomes 1, so at least one worker runs.
// A --requests or --seconds of 0 is accepted and makes the workers send nothing.
bool ParseArgs(int argc, char** argv, Settings& s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const int value = platform::StrToIntDef(argv[i + 1], -1);
        if (value < 0)
            return false;
        if (arg == "--requests") {
            s.requests = value;
        } else if (arg == "--connections") {
            s.connections = value > 0 ? value : 1;
        } else if (arg == "--seconds") {
            s.seconds = value;
        } else if (arg == "--port") {
            s.port = value;
        } else {
            return false;
        }
    }
    // An odd argc means the flags came in complete pairs. For "--port" alone, argc is 2, the loop
    // never runs, and this returns false.
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!ParseArgs(argc, argv, settings)) {
        std::cerr << "usage: quorvel-demo-loadtest [--requests N] [--connections C] [--seconds S] "
                     "[--port P]\n";
        return 2;
    }

    // Declared before service so it outlives the service whose log lambda writes to it; locals are
    // destroyed in reverse order.
    std::ofstream devNull("/dev/null");
    std::unique_ptr<demo::DemoService> service;
    int port = settings.port;
    if (port == 0) {
        demo::DemoServiceOptions options;
        options.port = 0;
        options.dbPath = ":memory:";
        options.log = [&devNull](const std::string& line) { devNull << line << '\n'; };
        service = std::make_unique<demo::DemoService>(options);
        std::string error;
        if (!service->start(error)) {
            std::cerr << "cannot start the service: " << error << "\n";
            return 1;
        }
        port = service->port();
    }

    // KEY is Md5Hex of exactly "M=1001&AgentID=8001", the text the service rebuilds from M and the
    // first key. TeleNumber and Guid are not covered by it.
    const std::string signedText = "M=1001&AgentID=8001";
    const std::string target = "/api.aspx?KEY=" + Md5Hex(signedText) + "&" + signedText +
                               "&TeleNumber=13800138000&Guid=load-test";
    // next hands out request slots across all workers. Each fetch_add claims one, so no more than
    // settings.requests are sent in total, whatever the connection count.
    std::atomic<int> next{0}, ok{0}, failed{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.seconds);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int c = 0; c < settings.connections; ++c) {
        // Each worker owns one keep-alive client, so the connection count equals the worker count.
        // The captured locals live until the joins below.
        workers.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(5, 0);
            while (next.fetch_add(1) < settings.requests &&
                   std::chrono::steady_clock::now() < deadline) {
                auto res = client.Post(target.c_str());
                // A reply counts as answered only with HTTP 200 and "State":1000 in the body. A
                // transport error or any other reply counts as failed.
                if (res && res->status == 200 &&
                    res->body.find("\"State\":1000") != std::string::npos)
                    ++ok;
                else
                    ++failed;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    // The elapsed time covers only the workers, not the service start. The rate is answered
    // requests divided by it: 20000 in 4.0 s prints 5000.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "M=1001 requests: " << ok << " answered, " << failed << " failed, over "
              << settings.connections << " connections in " << seconds
              << " s: " << static_cast<long long>(ok / seconds) << " requests/s" << std::endl;
    // The exit status is 1 if any request failed, so the run can serve as a check.
    return failed == 0 ? 0 : 1;
}
