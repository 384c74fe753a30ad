/*
 * Runs the agent without a window for quorvel-cli agent. It parses options, settles the data
 * folder and process log, then builds a TClientComposition on a Qt message loop. Agent events are
 * printed to standard output. Standard-input lines arrive as messages on the loop thread and
 * become SimulateEvent calls. When sign-in is requested, the first SignIn event or a polling timer
 * decides the exit status. The lambdas share status, answered and endOfInput by reference, and
 * every one of them runs on the loop thread.
 */
#include "AgentCommand.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "AgentLineProtocol.h"
#include "SignInOptions.h"
#include "StdinLineReader.h"
#include "client/agent/TRodiZerad.h"
#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "client/service/TlsOptions.h"
#include "client/service/WorkerShared.h"
#include "client/shell/startup/ClientComposition.h"
#include "client/shell/startup/TerminationSignals.h"
#include "platform/Paths.h"
#include "platform/qt/QtMessageLoop.h"
#include "platform/qt/QtPeriodicTimer.h"

namespace cli {

using agent::EventCode;
using agent::TAgentEvent;
using agent::TAgentEventKind;
using agent::TRodiZerad;
using agent::TSimulatedSignal;
using core::InitDataFolder;
using core::LogError;
using core::SetDataFolder;
using core::SetProcessLog;
using core::TTxtLog;
using service::LoadServiceTlsOptions;
using service::RunningOneShotWorkers;
using shell::TClientComposition;
using shell::TCompositionOptions;
using shell::TerminationSignals;

namespace {

// dataDir and programDir end with a path separator whenever they are non-empty.
struct AgentOptions {
    std::string programDir;
    std::string dataDir;
    bool verbose = false;
    TSignInOptions signIn;
};

// Reading starts at index 2, past the program name and the word agent. A folder such as /opt/q
// becomes /opt/q/. A value-taking option with no value falls through to the error branch.
bool ParseOptions(int argc, char** argv, AgentOptions& o) {
    // Sign-in options are collected as name and value pairs and parsed together after the loop, so
    // ParseSignInOptions can judge the whole set at once.
    std::vector<std::string> signInArgs;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--program-dir" || a == "--data-dir") && i + 1 < argc) {
            std::string value = argv[++i];
            if (!value.empty() && value.back() != platform::kPathSeparator) {
                value += platform::kPathSeparator;
            }
            (a == "--program-dir" ? o.programDir : o.dataDir) = value;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (IsSignInOption(a) && i + 1 < argc) {
            signInArgs.push_back(a);
            signInArgs.push_back(argv[++i]);
        } else {
            std::cerr << "quorvel-cli agent: unknown or incomplete option " << a << "\n";
            return false;
        }
    }
    std::string error;
    if (!ParseSignInOptions(signInArgs, o.signIn, error)) {
        std::cerr << "quorvel-cli agent: " << error << "\n";
        return false;
    }
    return true;
}

// The data folder of the installation unless one is given; false when there is none.
bool SettleDataFolder(const AgentOptions& o) {
    if (o.dataDir.empty())
        return InitDataFolder("Quorvel");
    if (!platform::FolderExists(o.dataDir))
        return false;
    SetDataFolder(o.dataDir);
    return true;
}

// Flushing after each line lets a process reading through a pipe see every event as soon as it
// happens.
void PrintEvent(const TAgentEvent& event) {
    const std::string line =
        FormatEventLine(EventCode(event.MyEvt), event.iParam, event.sParam) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int RunAgentCommand(int argc, char** argv) {
    AgentOptions options;
    if (!ParseOptions(argc, argv, options))
        return 2;

    // Qt is given only the program name, so it never sees or consumes the agent's own options.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);

    const bool haveDataFolder = SettleDataFolder(options);
    if (!haveDataFolder) {
        std::cerr << "quorvel-cli agent: no data folder; running without a log\n";
    }
    TTxtLog log;
    log.LogDir = "Log";
    log.LogName = "quorvel-cli";
    // The log is registered only when there is a data folder to write it into.
    if (haveDataFolder)
        SetProcessLog(&log);
    // A TLS setup problem is reported and logged, but the agent still runs.
    if (const std::string problem = LoadServiceTlsOptions(); !problem.empty()) {
        std::cerr << "quorvel-cli agent: " << problem << "\n";
        LogError(problem);
    }

    // SIGTERM, SIGINT and SIGHUP end the event loop.
    TerminationSignals terminationSignals([&app] { app.quit(); });
    // Without the signal handlers, a stop request could not end the loop in order, so the agent
    // exits before building anything.
    if (!terminationSignals.installed()) {
        std::cerr << "quorvel-cli agent: the termination signals cannot be caught\n";
        return 1;
    }

    platform::QtMessageLoop loop;
    const bool signIn = options.signIn.requested;
    TCompositionOptions composed;
    composed.loop = &loop;
    composed.createTimer = [] { return std::make_unique<platform::QtPeriodicTimer>(); };
    composed.programFolder = options.programDir;
    // The services are composed only when a sign-in is requested.
    composed.withServices = signIn;
    TClientComposition composition(std::move(composed));
    TRodiZerad* agent = &composition.Agent();
    int status = 0;
    bool answered = false;    // the sign-in's first answer arrived
    bool endOfInput = false;  // input ended while the sign-in was open
    agent->OnDevEvent = [&](const TAgentEvent& event) {
        PrintEvent(event);
        const int i = event.iParam;
        // Only the first SignIn event counts. Later ones are printed but cannot change the status.
        if (event.MyEvt == TAgentEventKind::SignIn && !answered) {
            answered = true;
            if (i != TRodiZerad::kLoginSignedIn) {
                std::cerr << "quorvel-cli agent: sign-in refused, State " << i << "\n";
                status = 1;
                app.quit();
            } else if (endOfInput) {
                app.quit();
            }
        }
    };
    if (options.verbose) {
        agent->OnWorkerLogLine = [](const std::string& line) { std::cerr << line << "\n"; };
    }

    // Lines from standard input reach the agent on this (the user-interface) thread.
    platform::MessageTarget input(loop, [&](platform::Message& m) {
        // End of input is reported as a separate message number, not as a text line.
        if (m.number == StdinLineReader::kMsgEndOfInput) {
            // The sign-in's outcome decides the exit status, so it is awaited.
            if (signIn && !answered)
                endOfInput = true;
            else
                app.quit();
            return;
        }
        int kind = 0;
        std::string text, error;
        // A non-zero wParam marks a line that was too long; its text is not parsed.
        if (m.wParam != 0) {
            std::cerr << "quorvel-cli agent: line longer than " << StdinLineReader::kMaxLineLength
                      << " bytes ignored\n";
        } else if (ParseSimCommand(m.text(), kind, text, error)) {
            agent->SimulateEvent(static_cast<TSimulatedSignal>(kind), text);
        } else if (!m.text().empty()) {
            std::cerr << "quorvel-cli agent: line ignored: " << error << "\n";
        }
    });

    // The agent is initialised before the service address and sign-in are set on it.
    agent->InitAgent();
    // A sign-in that gets no answer: its worker ended without posting one.
    // The verdict is queued behind whatever the worker posted before it ended.
    QTimer unanswered;
    if (signIn) {
        const TSignInOptions& o = options.signIn;
        agent->SetServiceAddress(o.host, o.port);
        const int started =
            agent->SetLoginEx(o.appId, o.agentId, o.account, o.organization, o.name, o.password);
        // Any value other than 1 means no sign-in is under way. Setting status here makes the code
        // below skip the event loop.
        if (started != 1) {
            std::cerr << "quorvel-cli agent: the sign-in did not start (" << started << ")\n";
            status = 1;
        }
        // On each tick the timer waits while an answer exists or one-shot workers are still
        // running. Once neither holds, it stops itself and queues its verdict on the loop.
        QObject::connect(&unanswered, &QTimer::timeout, &app, [&] {
            if (answered || RunningOneShotWorkers() > 0)
                return;
            unanswered.stop();
            loop.enqueue([&] {
                // Answered is checked again because an answer queued ahead of this verdict may
                // have been handled meanwhile.
                if (answered)
                    return;
                std::cerr << "quorvel-cli agent: the sign-in got no answer\n";
                status = 1;
                app.quit();
            });
        });
        unanswered.start(50);
    } else {
        agent->StartLineService();  // as the sign-in does, without signing in
    }
    // The loop runs only when nothing has failed yet.
    if (status == 0) {
        // The reader lives only inside this block, for the time the loop runs.
        StdinLineReader reader(STDIN_FILENO, input.handle());
        const int loopStatus = app.exec();
        // An earlier failure status set from inside the loop wins over the loop's own return
        // value.
        if (status == 0)
            status = loopStatus;
    }
    // The timer is stopped before shutdown so its lambda cannot fire while the composition is
    // being torn down.
    unanswered.stop();
    composition.Shutdown();
    // The process log pointer is cleared before the local log it points to goes out of scope.
    SetProcessLog(nullptr);
    std::fflush(stdout);
    return status;
}

}  // namespace cli
