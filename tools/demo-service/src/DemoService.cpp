/*
 * Runs the demo HTTP or HTTPS server on cpp-httplib. start opens and seeds the database, checks
 * and stores the startup settings, builds and binds the server and runs its listen loop on a
 * thread of its own. Each non-admin request goes route, then a journal entry, then an optional
 * injected fault, then serve, which dispatches by path to the API messages, the application
 * sign-in, the recording upload, the version document or the web pages, and otherwise answers 404.
 * The logger callback completes the journal entry's status afterwards through the sequence header.
 * stop sets a flag that wakes any fault delay, stops the server and joins the thread.
 */
#include "tools/demo-service/src/DemoService.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "client/service/ApiSignature.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "tools/demo-service/src/AdminApi.h"
#include "tools/demo-service/src/ApiMessages.h"
#include "tools/demo-service/src/ConnectionDrop.h"
#include "tools/demo-service/src/DemoSeed.h"
#include "tools/demo-service/src/JsonText.h"
#include "tools/demo-service/src/RecordingStore.h"
#include "tools/demo-service/src/ServiceAddress.h"
#include "tools/demo-service/src/UploadPage.h"
#include "tools/demo-service/src/VersionDocument.h"
#include "tools/demo-service/src/WebPages.h"

using service::Md5Hex;

namespace demo {

namespace {

// Carries the journal sequence number on the response from route to logRequest.
constexpr char kSeqHeader[] = "X-Request-Seq";
// Marks a response whose connection was dropped, so the logger leaves the journal status at 0.
constexpr char kDroppedHeader[] = "X-Demo-Dropped";
// Where the real Content-Type of a multipart request is kept while the library reads the
// body as plain bytes (see the pre-routing handler).
constexpr char kMultipartTypeHeader[] = "X-Demo-Multipart-Content-Type";

constexpr char kJsonType[] = "application/json; charset=utf-8";

// substr clamps to the size of s, so a shorter s simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string Now() {
    return platform::FormatDateTime("yyyy-MM-dd HH:mm:ss.zzz", platform::SystemClock().now());
}

// Headers the library adds to a request itself; they were not sent by the peer.
bool IsLibraryHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

// Prefers the type saved by the pre-routing handler, so handlers and the journal see what the
// client sent rather than the octet-stream relabel.
std::string RequestContentType(const httplib::Request& req) {
    return req.has_header(kMultipartTypeHeader) ? req.get_header_value(kMultipartTypeHeader)
                                                : req.get_header_value("Content-Type");
}

// mkdtemp fills in the XXXXXX in place and creates the folder; on failure the empty string
// returned makes start report an error.
std::string MakeTempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-demo-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

}  // namespace

DemoService::DemoService(DemoServiceOptions options) : options_(std::move(options)) {}

// stop() runs first so no handler thread is still using the members below; admin_ was built from
// *db_ and is released before it.
DemoService::~DemoService() {
    stop();
    admin_.reset();
    recordings_.reset();
    db_.reset();
    // Only a folder that start made itself is removed; a folder given in the options stays.
    if (!tempDataDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDataDir_, ec);
    }
}

std::string DemoService::hostPort() const {
    return HostPort(options_.bindAddress, port_);
}
std::string DemoService::baseUrl() const {
    return std::string(scheme()) + "://" + hostPort();
}

bool DemoService::start(std::string& error) {
    // A non-null server_ means running; stop() resets it, so the same object can be started again.
    if (server_) {
        error = "already started";
        return false;
    }
    std::signal(SIGPIPE, SIG_IGN);  // a peer that goes away must not end the process
    // With no folder given, a temporary one is made and, unless a database path was given, the
    // database lives only in memory, so nothing is left on disk afterwards.
    if (options_.dataDir.empty()) {
        options_.dataDir = MakeTempDataDir();
        tempDataDir_ = options_.dataDir;
        if (options_.dataDir.empty()) {
            error = "cannot create a temporary data folder";
            return false;
        }
        if (options_.dbPath.empty())
            options_.dbPath = ":memory:";
    }
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec) {
        error = "cannot create the data folder " + options_.dataDir + ": " + ec.message();
        return false;
    }
    const std::string dbPath =
        options_.dbPath.empty() ? options_.dataDir + "/demo-service.db" : options_.dbPath;
    // Open fills error itself when it returns null.
    db_ = DemoDatabase::Open(dbPath, error);
    if (!db_)
        return false;
    try {
        seeded_ = SeedIfEmpty(*db_);
        // Each setting is checked before it is stored; the first bad one ends start, and the
        // settings before it stay stored.
        for (const auto& [key, value] : options_.settings) {
            const std::string problem = CheckSetting(key, value);
            if (!problem.empty()) {
                error = "setting " + key + ": " + problem;
                return false;
            }
            db_->setSetting(key, value);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    recordings_ = std::make_unique<RecordingStore>(options_.dataDir + "/recordings");
    admin_ = std::make_unique<AdminApi>(*db_, faults_, journal_);

    // Checked again here because the options may be built in code rather than by ParseCommandLine.
    if (options_.tlsCert.empty() != options_.tlsKey.empty()) {
        error = "HTTPS needs both a certificate and a key";
        return false;
    }
    if (usesTls()) {
        auto tls =
            std::make_unique<httplib::SSLServer>(options_.tlsCert.c_str(), options_.tlsKey.c_str());
        if (!tls->is_valid()) {
            error = "cannot use the certificate " + options_.tlsCert + " with the key " +
                    options_.tlsKey;
            return false;
        }
        server_ = std::move(tls);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // A thread count of zero or below falls back to 16 pool threads.
    const int threads = options_.threads > 0 ? options_.threads : 16;
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_->set_payload_max_length(options_.maxUploadBytes);
    server_->set_read_timeout(options_.readTimeoutSeconds, 0);
    server_->set_keep_alive_timeout(2);
    server_->set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes; without this each answer waits for the
    // peer's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // The library refuses a multipart body without a boundary parameter before any handler
        // sees it, and the client sends exactly that. The request object is the library's own
        // non-const one, so relabelling it here is sound: the body is then read as plain bytes
        // and split by our own parser, which handles both forms.
        const std::string type = req.get_header_value("Content-Type");
        if (StartsWith(type, "multipart/form-data")) {
            auto& mutableReq = const_cast<httplib::Request&>(req);
            mutableReq.headers.erase("Content-Type");
            mutableReq.headers.emplace("Content-Type", "application/octet-stream");
            mutableReq.headers.emplace(kMultipartTypeHeader, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Each method is registered with the pattern ".*" and the same handler, so every path decision
    // is made in route and serve rather than by the library.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { route(req, res); };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Delete(".*", handler);
    // Any exception leaving a handler becomes a 500 with State 5000 and the exception text;
    // anything not derived from std::exception reports "unknown error".
    server_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown error";
            try {
                if (ep)
                    std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            res.status = 500;
            res.set_content(StateAnswer(kStateServerError, what), kJsonType);
        });
    // The logger also runs for answers the library produced itself before routing, which is how
    // logRequest can journal those.
    server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        logRequest(req, res);
    });

    if (options_.port == 0) {
        // The chosen port is returned; zero or below means the bind failed.
        port_ = server_->bind_to_any_port(options_.bindAddress);
        if (port_ <= 0) {
            error = "cannot bind to " + options_.bindAddress;
            server_.reset();
            return false;
        }
    } else {
        if (!server_->bind_to_port(options_.bindAddress, options_.port)) {
            error = "cannot bind to " + HostPort(options_.bindAddress, options_.port);
            server_.reset();
            return false;
        }
        port_ = options_.port;
    }
    {
        // Cleared so that, after an earlier stop(), fault delays of the restarted service wait
        // again.
        std::lock_guard lock(stopMutex_);
        stopping_ = false;
    }
    // The socket already listens, so connections made before the loop runs are queued.
    listenEnded_ = false;
    // listenEnded_ turns true whenever listen returns, both after stop() and when the loop fails
    // at once, which the wait below relies on.
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenEnded_ = true;
    });
    // stop() only ends a loop that has begun, so wait for it.
    while (!server_->is_running() && !listenEnded_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop ended without ever running, so the thread is already finished and joining does not
    // block.
    if (listenEnded_) {
        thread_.join();
        server_.reset();
        error = "the server loop ended at once";
        return false;
    }
    return true;
}

// stopping_ is set under the mutex before the notify, so a sleepFor that is about to check its
// predicate cannot miss the wake-up. Calling stop() again, as the destructor does, finds server_
// null and the thread joined.
void DemoService::stop() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
}

// Returns after ms milliseconds or as soon as stop() has run, whichever comes first.
void DemoService::sleepFor(int ms) {
    std::unique_lock lock(stopMutex_);
    stopSignal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

// Journals one request and returns its sequence number. Library-added headers and the saved
// multipart header are left out, Content-Type is recorded as the client sent it, and the body is
// kept only as its size and MD5.
long long DemoService::recordRequest(const httplib::Request& req, int status) {
    JournalEntry e;
    e.time = Now();
    e.remote = HostPort(req.remote_addr, req.remote_port);
    e.method = req.method;
    e.target = req.target;
    e.path = req.path;
    for (const auto& [name, value] : req.headers) {
        if (IsLibraryHeader(name) || name == kMultipartTypeHeader)
            continue;
        e.headers.emplace_back(name, name == "Content-Type" ? RequestContentType(req) : value);
    }
    e.bodySize = req.body.size();
    e.bodyMd5 = Md5Hex(req.body);
    e.status = status;
    return journal_.record(std::move(e));
}

void DemoService::logRequest(const httplib::Request& req, const httplib::Response& res) {
    const bool admin = StartsWith(req.path, kAdminPrefix);
    // Three cases: a dropped connection keeps status 0, a routed request gets its real status by
    // sequence number, and a non-admin request the library refused before routing is journaled
    // now.
    if (res.has_header(kDroppedHeader)) {
        // Journaled with status 0: nothing was answered.
    } else if (res.has_header(kSeqHeader)) {
        // An unparsable header value turns into sequence 0.
        journal_.setStatus(platform::ParseInt64(res.get_header_value(kSeqHeader)).value_or(0),
                           res.status);
    } else if (!admin) {
        // Refused by the library before routing (malformed, too long, too large).
        recordRequest(req, res.status);
    }
    if (!options_.log)
        return;
    // The target is cut to 300 characters plus "...", then made valid UTF-8; handler threads log
    // at the same time, so the callback is called under logMutex_.
    std::string target = req.target.size() > 300 ? req.target.substr(0, 300) + "..." : req.target;
    const std::string line = "[" + Now() + "] " + HostPort(req.remote_addr, req.remote_port) + " " +
                             (req.method.empty() ? "-" : req.method) + " " +
                             platform::SanitizeUtf8(target) + " -> " + std::to_string(res.status) +
                             " (" + std::to_string(res.body.size()) + " bytes)";
    std::lock_guard lock(logMutex_);
    options_.log(line);
}

void DemoService::route(const httplib::Request& req, httplib::Response& res) {
    // Admin requests are neither journaled nor subject to injected faults.
    if (StartsWith(req.path, kAdminPrefix)) {
        if (!IsLoopbackAddress(req.remote_addr)) {
            res.status = 403;
            res.set_content(DumpJson(Json{{"error", "the admin API answers loopback peers only"}}),
                            kJsonType);
            return;
        }
        const AdminAnswer answer = admin_->handle(req.method, req.path, req.target, req.body);
        res.status = answer.status;
        res.set_content(answer.body, kJsonType);
        return;
    }
    // Journaled with status 0 before anything else, so even a dropped request has an entry;
    // logRequest fills in the status later.
    const long long seq = recordRequest(req, 0);
    res.set_header(kSeqHeader, std::to_string(seq));
    if (applyFault(req, res))
        return;
    serve(req, res);
}

// Returns true when the fault already produced the whole answer. A delay is applied first in every
// mode; kDelay then lets the request be served normally.
bool DemoService::applyFault(const httplib::Request& req, httplib::Response& res) {
    const auto fault = faults_.take(req.path, req.target);
    if (!fault)
        return false;
    if (fault->delayMs > 0)
        sleepFor(fault->delayMs);
    switch (fault->mode) {
        case FaultMode::kDelay:
            return false;
        case FaultMode::kStatus:
            res.status = fault->status;
            res.set_content(DumpJson(Json{{"fault", fault->id}, {"status", fault->status}}),
                            kJsonType);
            return true;
        case FaultMode::kDrop:
            // Ends the peer's connection identified by its address and ports; the 500 set below is
            // never sent.
            DropConnection(req.remote_addr, req.remote_port, req.local_port);
            res.status = 500;  // never reaches the peer
            res.set_header(kDroppedHeader, "1");
            return true;
    }
    return false;
}

void DemoService::serve(const httplib::Request& req, httplib::Response& res) {
    // Built from the local address and port, so the API answers name the service the way this
    // client reached it.
    const std::string self =
        std::string(scheme()) + "://" + HostPort(req.local_addr, req.local_port);
    // HEAD is accepted wherever GET and POST are.
    const bool getOrPost = req.method == "GET" || req.method == "HEAD" || req.method == "POST";
    if (req.path == kApiPath && getOrPost) {
        res.set_content(AnswerApiRequest(*db_, self, req.target), kJsonType);
        return;
    }
    if (req.path == kAppLoginPath && getOrPost) {
        res.set_content(AnswerAppLoginRequest(*db_, req.target), kJsonType);
        return;
    }
    // Any method other than POST gets a 405 here rather than the 404 at the end.
    if (req.path == kUploadPath) {
        if (req.method != "POST") {
            res.status = 405;
            res.set_content(StateAnswer(kStateBadRequest, "the upload page takes POST"), kJsonType);
            return;
        }
        const PageAnswer answer = HandleRecordingUpload(*db_, *recordings_, req.target,
                                                        RequestContentType(req), req.body);
        res.status = answer.status;
        res.set_content(answer.body, kJsonType);
        return;
    }
    const std::string_view versionPath(kVersionPath);
    // The version path is also matched without its final character.
    if ((req.path == versionPath || req.path == versionPath.substr(0, versionPath.size() - 1)) &&
        getOrPost) {
        // Over HTTPS the service host carries its scheme, so the client stays on HTTPS.
        const std::string selfHost = usesTls() ? "https://" + req.local_addr : req.local_addr;
        res.set_content(BuildVersionDocument(*db_, selfHost, req.local_port), kJsonType);
        return;
    }
    // Web pages answer only GET and HEAD; when ServeWebRequest has nothing, the request falls
    // through to the 404.
    if (req.method == "GET" || req.method == "HEAD") {
        if (auto page = ServeWebRequest(*db_, req.path, req.target)) {
            res.status = page->status;
            res.set_content(std::move(page->body), page->contentType);
            return;
        }
    }
    res.status = 404;
    res.set_content(StateAnswer(kStateUnknownMessage, "nothing at " + req.path), kJsonType);
}

}  // namespace demo
