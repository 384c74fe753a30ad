/*
 * Runs the demo service as a child process and queries its admin HTTP API. Start learns the port
 * from the service's "listening on" log lines, counting those already in the appended log so that
 * only a new line counts. Stop terminates the process. Admin is the single HTTP path to the
 * service: Requests, TargetsContaining and PageEvents build on it in layers, and PageEvents
 * decodes the params with PercentDecode.
 */
#include "DemoServiceProcess.h"

#include <httplib.h>
#include <signal.h>

#include <cctype>
#include <regex>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace e2e {

DemoServiceProcess::DemoServiceProcess(std::string program, std::string dataDir,
                                       std::string logFile)
    : program_(std::move(program)), dataDir_(std::move(dataDir)), logFile_(std::move(logFile)) {}

DemoServiceProcess::~DemoServiceProcess() {
    // Stopping here means no service process outlives this object.
    Stop();
}

namespace {

// The ports of the "listening on" lines in the service's log, oldest first; the log is
// appended to across restarts.
std::vector<int> ListeningPorts(const std::string& log) {
    // Only loopback IPv4 lines match; the group captures the port.
    static const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    std::vector<int> ports;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), listening);
         it != std::sregex_iterator(); ++it)
        ports.push_back(std::stoi((*it)[1].str()));
    return ports;
}

std::string ReadLog(const std::string& path) {
    return testsupport::ReadFile(path);
}

}  // namespace

void DemoServiceProcess::Start() {
    // Start on a running service does nothing.
    if (process_)
        return;
    // Counts the lines from earlier runs: with one old line, before is 1, and Start waits for a
    // second one.
    const std::size_t before = ListeningPorts(ReadLog(logFile_)).size();
    // port_ is 0 before the first start and the last port after that, which keeps the port the
    // same across a restart.
    std::vector<std::string> argv = {program_, "--port", std::to_string(port_), "--data-dir",
                                     dataDir_};
    if (!tlsCert_.empty())
        argv.insert(argv.end(), {"--tls-cert", tlsCert_, "--tls-key", tlsKey_});
    process_ =
        std::make_unique<SpawnedProcess>(argv, std::map<std::string, std::string>{}, logFile_);
    std::vector<int> ports;
    WaitFor(
        [&] {
            ports = ListeningPorts(process_->Output());
            // Stops waiting early if the process exits.
            return ports.size() > before || !process_->Running();
        },
        std::chrono::seconds(20));
    if (ports.size() <= before || !process_->Running()) {
        // Output is read before reset, since reset drops the process.
        const std::string output = process_->Output();
        process_.reset();
        throw std::runtime_error("the demo service did not start: " + output);
    }
    // The newest line gives the port actually bound.
    port_ = ports.back();
}

void DemoServiceProcess::Stop() {
    if (!process_)
        return;
    process_->Signal(SIGTERM);
    // A negative Wait result is taken as "still running", and SIGKILL follows.
    if (process_->Wait(std::chrono::seconds(10)) < 0)
        process_->Signal(SIGKILL);
    process_.reset();
}

Json DemoServiceProcess::Admin(const std::string& method, const std::string& path,
                               const std::string& body) {
    httplib::Client client(BaseUrl());
    // Not checking the certificate keeps admin calls working with certificates the client is meant
    // to refuse.
    client.enable_server_certificate_verification(false);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    // Any method other than POST or DELETE is sent as GET.
    httplib::Result res = method == "POST"
                              ? client.Post(path, body, "application/json")
                              : (method == "DELETE" ? client.Delete(path) : client.Get(path));
    if (!res)
        throw std::runtime_error("admin " + method + " " + path + ": no answer");
    // Parsing does not throw; invalid JSON is marked discarded and reported below.
    Json j = Json::parse(res->body, nullptr, false);
    if (j.is_discarded())
        throw std::runtime_error("admin " + path + ": not JSON: " + res->body);
    return j;
}

std::vector<Json> DemoServiceProcess::Requests(long long seq) {
    const Json answer = Admin("GET", "/admin/requests?since=" + std::to_string(seq));
    std::vector<Json> list;
    // A missing "requests" key gives an empty list.
    for (const auto& r : answer.value("requests", Json::array()))
        list.push_back(r);
    return list;
}

std::vector<std::string> DemoServiceProcess::TargetsContaining(const std::string& text) {
    std::vector<std::string> targets;
    for (const auto& r : Requests()) {
        // A missing target reads as empty and matches only an empty `text`.
        const std::string target = r.value("target", "");
        if (target.find(text) != std::string::npos)
            targets.push_back(target);
    }
    return targets;
}

std::vector<std::string> DemoServiceProcess::PageEvents() {
    std::vector<std::string> events;
    // The handle may contain a minus, and the params run to the end of the target:
    // "?event=2&handle=-1&params=%7B%7D" gives "2 -1 {}".
    const std::regex form("\\?event=([0-9]+)&handle=([0-9-]+)&params=(.*)$");
    for (const auto& target : TargetsContaining("/Modules/PageEvent.aspx?")) {
        std::smatch m;
        if (std::regex_search(target, m, form))
            events.push_back(m[1].str() + " " + m[2].str() + " " + PercentDecode(m[3].str()));
    }
    return events;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is copied as is: "a%41" gives "aA", while "x%4"
        // stays "x%4".
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // The two hex digits become one byte; '+' is not turned into a space.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace e2e
