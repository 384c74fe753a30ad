// The login presenter with a recording view and main window, a manual loop,
// a fake clock and a manual Timer1; its requests go over real HTTP.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "client/core/Configuration.h"
#include "client/core/IMainWindow.h"
#include "client/core/SignInContext.h"
#include "client/core/TxtLog.h"
#include "client/core/tests/ShellFixture.h"
#include "client/service/WorkerShared.h"
#include "client/shell/login/TLoginPresenter.h"
#include "platform/ManualMessageLoop.h"

// Records every view call in plain fields. notice holds the latest text, while notices keeps each
// text in order. firstRunSettings counts calls, and newVersionDocs collects each document shown.
struct FakeLoginView : shell::ILoginView {
    std::string company, user, password, notice, tickText;
    // tickVisible and loginEnabled start true, so a test sees it when the presenter turns them
    // off.
    bool remember = false, autoLogin = false, tickVisible = true, loginEnabled = true;
    bool visible = false, compact = false;
    int firstRunSettings = 0;
    std::vector<std::string> newVersionDocs;
    std::vector<std::string> notices;

    std::string CompanyText() const override { return company; }
    void SetCompanyText(const std::string& t) override { company = t; }
    std::string UserText() const override { return user; }
    void SetUserText(const std::string& t) override { user = t; }
    std::string PasswordText() const override { return password; }
    void SetPasswordText(const std::string& t) override { password = t; }
    bool RememberPassword() const override { return remember; }
    void SetRememberPassword(bool on) override { remember = on; }
    bool AutoLogin() const override { return autoLogin; }
    void SetAutoLogin(bool on) override { autoLogin = on; }
    void SetNotice(const std::string& t) override {
        notice = t;
        notices.push_back(t);
    }
    void SetTickVisible(bool v) override { tickVisible = v; }
    void SetTickText(const std::string& t) override { tickText = t; }
    void SetLoginEnabled(bool e) override { loginEnabled = e; }
    void UseCompactHeight() override { compact = true; }
    void ShowWindow() override { visible = true; }
    void HideWindow() override { visible = false; }
    void ShowFirstRunSettings() override { ++firstRunSettings; }
    void ShowNewVersion(const std::string& doc) override { newVersionDocs.push_back(doc); }
};

// Appends one entry per call to calls, in call order, so a test can compare the exact hand-over
// sequence. The sign-in listener is kept so tests can feed agent answers by hand.
struct RecordingMainWindow : core::IMainWindow {
    std::vector<std::string> calls;
    SignInListener listener;
    std::string host;
    int port = 0;
    std::string account, password;

    void SetSignInListener(SignInListener l) override {
        listener = std::move(l);
        calls.push_back("SetSignInListener");
    }
    void PrepareAgent(const std::string& h, int p) override {
        host = h;
        port = p;
        calls.push_back("PrepareAgent");
    }
    void SetEnterpriseNickName(const std::string& n) override {
        // The entry includes the nick name, so counting it needs the full text.
        calls.push_back("SetEnterpriseNickName " + n);
    }
    void LoginAgent(const std::string& a, const std::string& p) override {
        account = a;
        password = p;
        calls.push_back("LoginAgent");
    }
    void PrepareAppMenus() override { calls.push_back("PrepareAppMenus"); }
    void PreparePopups() override { calls.push_back("PreparePopups"); }
    void ShowMainWindow() override { calls.push_back("ShowMainWindow"); }
    void ResumeConnectivityMonitor() override { calls.push_back("ResumeConnectivityMonitor"); }
    void OpenInitialPopup() override { calls.push_back("OpenInitialPopup"); }
    // Log lines are stored with a "log " prefix, so tests match them as "log " + line.
    void AppendLogLine(const std::string& line) override { calls.push_back("log " + line); }
    // Counts only entries equal to the whole string given.
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

// Answers at once, or holds its load answer back until told (`deferLoad`).
struct MemoryPasswordStore : shell::IPasswordStore {
    bool answers = true;
    bool deferLoad = false;
    std::optional<std::string> kept;
    std::function<void()> pendingLoad;
    void Load(std::function<void(std::optional<std::string>)> answer) override {
        // When answers is false, the answer is nullopt whatever kept holds.
        auto run = [this, answer] { answer(answers ? kept : std::nullopt); };
        // With deferLoad the answer waits in pendingLoad until the test calls it, which stands for
        // a slow store. The store must still be alive at that call.
        if (deferLoad)
            pendingLoad = run;
        else
            run();
    }
    // The password is kept only when answers is true, and done gets that same flag.
    void Save(const std::string& p, std::function<void(bool)> done) override {
        if (answers)
            kept = p;
        done(answers);
    }
    void Remove() override { kept.reset(); }
};

class LoginFixture : public ShellFixture {
  protected:
    // The closing flag, sign-in context, host-port and startup flags are process-wide, so each
    // test starts them empty. The log uses the fake clock, so its times follow clock.advance. The
    // program folder is created under the test directory.
    void SetUp() override {
        ShellFixture::SetUp();
        service::ResetClosingForTests();
        core::SignInContext() = {};
        core::ServiceHostPort().clear();
        core::StartupFlags() = {};
        log = std::make_unique<core::TTxtLog>(&clock);
        log->LogDir = "Log";
        log->LogName = "RodiZerad";
        core::SetProcessLog(log.get());
        programDir = dir.path() + "/program/";
        std::filesystem::create_directories(programDir);
    }
    void TearDown() override {
        // The presenter goes first, then the fixture waits for one-shot workers with a limit of
        // 10000. processPending then drains what they posted, so no request from this test runs
        // into the next one.
        presenter.reset();
        service::WaitForOneShotWorkers(10000);
        loop.processPending();
        service::ResetClosingForTests();
        ShellFixture::TearDown();
    }

    // The configuration file exists unless a test is about the first run.
    void WriteIni(const std::string& key, const std::string& value) {
        core::IniWriteString(core::kSectionBizAgent, key, value);
    }

    // The presenter reads the configuration when it is built (tests check the view right after
    // Create), so WriteIni must come before this. The timer's raw pointer is taken before
    // ownership moves into the ports, so tests can tick it.
    void Create() {
        shell::TLoginPorts p;
        p.loop = &loop;
        p.mainWindow = &main;
        p.view = &view;
        p.passwords = passwords;
        p.clock = &clock;
        auto t = std::make_unique<platform::ManualTimer>();
        timer = t.get();
        p.timer = std::move(t);
        p.startRequest = [this](service::TAppUrlRequest kind, const std::string& url,
                                platform::TargetHandle target) {
            // Each request is recorded first. Then a TTrdGetAppURL worker is built with the real
            // URL and target. Settle learns when it is done through RunningOneShotWorkers.
            requests.push_back({kind, url});
            [[maybe_unused]] service::TTrdGetAppURL worker(kind, url, target, {2000, 5000});
        };
        // Unless realStart is set, starting a program only records the program and its arguments
        // and reports success.
        if (!realStart) {
            p.startProgram = [this](const std::string& program,
                                    const std::vector<std::string>& args, std::string&) {
                started.push_back(program);
                startedArgs = args;
                return true;
            };
        }
        p.programFolder = programDir;
        // Tests that offer Path "quorvel" point at this same file.
        p.programPath = programDir + "quorvel";
        p.settleDataFolder = [] {};
        p.exitProgram = [this] { ++exits; };
        presenter = std::make_unique<shell::TLoginPresenter>(std::move(p));
    }

    // Runs the loop until every request so far has been answered and handled.
    void Settle() {
        // The loop runs until no one-shot worker is left, for at most 15 seconds. processPending
        // afterwards handles what the last worker posted.
        ASSERT_TRUE(loop.runUntil([] { return service::RunningOneShotWorkers() == 0; },
                                  std::chrono::seconds(15)));
        loop.processPending();
    }

    // The configuration's version address.
    void PointVersionAt(const std::string& url) { WriteIni("urlVerInfo", url); }

    // Joins the text of every file in the Log directory.
    std::string logText() const {
        std::string all;
        for (const auto& f : logFiles())
            all += testsupport::ReadFile(dir.file("Log/" + f));
        return all;
    }

    struct Request {
        service::TAppUrlRequest kind;
        std::string url;
    };
    platform::FakeClock clock;
    platform::ManualMessageLoop loop;
    FakeLoginView view;
    RecordingMainWindow main;
    // Stays null unless a test sets a store before Create.
    shell::IPasswordStore* passwords = nullptr;
    platform::ManualTimer* timer = nullptr;
    std::unique_ptr<core::TTxtLog> log;
    std::unique_ptr<shell::TLoginPresenter> presenter;
    std::vector<Request> requests;
    std::vector<std::string> started;
    std::vector<std::string> startedArgs;
    std::string programDir;
    int exits = 0;
    bool realStart = false;  // start the upgrader for real
};
