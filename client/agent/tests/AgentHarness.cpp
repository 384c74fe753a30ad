/*
 * Builds a TRodiZerad wired to recording fakes, so that tests can drive it and read back
 * everything it reported. The constructor creates temporary data and program folders and points
 * the process log and the message box port at test objects. It copies the DialRule.xml fixture,
 * and optionally a test device library, into the program folder. It then hands the agent a
 * TAgentPorts holding a fake clock, a manual timer factory, and notifier, caller-info and
 * upload-worker fakes. Window calls and caller-info requests are collected in harness vectors, and
 * upload submissions in a shared UploadRecord. Agent events are flattened into strings with their
 * GUIDs masked. Device events are fired through functions exported by the loaded library, which
 * are found with dlsym.
 */
#include "AgentHarness.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "client/agent/DeviceLibrary.h"
#include "client/core/Configuration.h"
#include "platform/ProfileFile.h"

using agent::EventCode;
using agent::ICallNotifier;
using agent::ICallNotifierFactory;
using agent::TAgentEvent;
using agent::TAgentPorts;
using agent::TRodiZerad;
using callrecords::ICallerInfoRequester;
using callrecords::ICallLogSink;
using callrecords::IUploadWorkerFactory;
using callrecords::IVocFileSink;
using callrecords::TCallerInfoRequest;
using callrecords::TTalkInfo;
using callrecords::TVocFileInfo;
using core::ConfigFilePath;
using core::kSectionBizAgent;
using core::SetDataFolder;
using core::SetProcessLog;

namespace device_library = agent::device_library;
namespace fs = std::filesystem;

// mkdtemp replaces the trailing XXXXXX in place and creates the folder, which is why the pattern
// is held in a writable string. A failure throws, so no test runs without its folder.
TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quorvel-agent-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// The error_code overload keeps the destructor from throwing when removal fails.
TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// The regex is compiled once, and it matches only upper-case hex GUIDs in braces. For example,
// "10,1,0755…|{…GUID…}" becomes "10,1,0755…|{G}".
std::string MaskGuids(const std::string& text) {
    static const std::regex guid(
        R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    return std::regex_replace(text, guid, "{G}");
}

namespace {

// Each ICallNotifier method appends one line naming the call and its arguments to the harness's
// windowCalls_, so tests can compare window activity as strings. MessageHandle returns a real
// target on the manual loop, so posted messages wait until RunMessages processes them.
class RecordingNotifier : public ICallNotifier {
  public:
    RecordingNotifier(std::vector<std::string>& calls, platform::MessageLoop& loop,
                      std::function<void(platform::Message&)> onTrdMsg)
        : calls_(calls), target_(loop, std::move(onTrdMsg)) {}

    void ShowRing(const std::string& n) override { calls_.push_back("ShowRing(" + n + ")"); }
    void ShowRingCount(int n) override {
        calls_.push_back("ShowRingCount(" + std::to_string(n) + ")");
    }
    void ShowIncoming(const std::string& n) override {
        calls_.push_back("ShowIncoming(" + n + ")");
    }
    // The eight fields are joined with "|" in argument order, so empty fields show up as adjacent
    // separators.
    void ShowCallerInfo(const std::string& number, const std::string& area, const std::string& name,
                        const std::string& company, const std::string& corp, const std::string& web,
                        const std::string& caption, const std::string& note) override {
        calls_.push_back("ShowCallerInfo(" + number + "|" + area + "|" + name + "|" + company +
                         "|" + corp + "|" + web + "|" + caption + "|" + note + ")");
    }
    void ShowMissed() override { calls_.push_back("ShowMissed"); }
    void ShowAnswered() override { calls_.push_back("ShowAnswered"); }
    void ShowCallingOut(const std::string& n) override {
        calls_.push_back("ShowCallingOut(" + n + ")");
    }
    void ShowHungUp() override { calls_.push_back("ShowHungUp"); }
    void HideWarn() override { calls_.push_back("HideWarn"); }
    void SetEnabled(bool b) override {
        calls_.push_back(std::string("SetEnabled(") + (b ? "1" : "0") + ")");
    }
    platform::TargetHandle MessageHandle() const override { return target_.handle(); }

  private:
    std::vector<std::string>& calls_;
    platform::MessageTarget target_;
};

// The call-log and voc-file sinks each share the UploadRecord, so what they received survives
// after the agent destroys them. Each destructor increments workersDestroyed, which lets a test
// count teardowns.
class RecordingCallLog : public ICallLogSink {
  public:
    explicit RecordingCallLog(std::shared_ptr<UploadRecord> r) : r_(std::move(r)) {}
    ~RecordingCallLog() override { ++r_->workersDestroyed; }
    void SubmitTalkLog(const TTalkInfo& info) override { r_->talkLogs.push_back(info); }
    // The answer comes from the shared record, so a test can change recordsOnDisk before the agent
    // asks.
    bool RecordsOnDisk() override { return r_->recordsOnDisk; }

  private:
    std::shared_ptr<UploadRecord> r_;
};

class RecordingVocFiles : public IVocFileSink {
  public:
    explicit RecordingVocFiles(std::shared_ptr<UploadRecord> r) : r_(std::move(r)) {}
    ~RecordingVocFiles() override { ++r_->workersDestroyed; }
    void SubmitVocFile(const TVocFileInfo& info) override { r_->vocFiles.push_back(info); }
    bool RecordsOnDisk() override { return r_->recordsOnDisk; }

  private:
    std::shared_ptr<UploadRecord> r_;
};

}  // namespace

// Every CreateNotifier call returns a new RecordingNotifier, and all of them write to the same
// vector on the same loop.
class AgentHarness::Notifiers : public ICallNotifierFactory {
  public:
    Notifiers(std::vector<std::string>& calls, platform::MessageLoop& loop)
        : calls_(calls), loop_(loop) {}
    std::unique_ptr<ICallNotifier> CreateNotifier(
        std::function<void(platform::Message&)> onTrdMsg) override {
        return std::make_unique<RecordingNotifier>(calls_, loop_, std::move(onTrdMsg));
    }

  private:
    std::vector<std::string>& calls_;
    platform::MessageLoop& loop_;
};

class AgentHarness::Lookups : public ICallerInfoRequester {
  public:
    explicit Lookups(std::vector<TCallerInfoRequest>& out) : out_(out) {}
    void RequestCallerInfo(const TCallerInfoRequest& r) override { out_.push_back(r); }

  private:
    std::vector<TCallerInfoRequest>& out_;
};

// The name and number arguments are ignored. Each creation is counted, and every sink it returns
// shares r_.
class AgentHarness::Workers : public IUploadWorkerFactory {
  public:
    explicit Workers(std::shared_ptr<UploadRecord> r) : r_(std::move(r)) {}
    std::unique_ptr<ICallLogSink> CreateCallLogWorker(const std::string&, int) override {
        ++r_->callLogWorkersCreated;
        return std::make_unique<RecordingCallLog>(r_);
    }
    std::unique_ptr<IVocFileSink> CreateVocFileWorker(const std::string&, int) override {
        ++r_->vocFileWorkersCreated;
        return std::make_unique<RecordingVocFiles>(r_);
    }

  private:
    std::shared_ptr<UploadRecord> r_;
};

// log is constructed with the fake clock. clock is declared before log, so the pointer is valid,
// and log times follow Advance and clock.set.
AgentHarness::AgentHarness(const std::string& devlib)
    : box(std::make_shared<platform::RecordingMessageBox>()),
      uploads(std::make_shared<UploadRecord>()),
      log(&clock) {
    // The "/" is added because TempFolder paths carry no trailing separator.
    SetDataFolder(data.path() + "/");
    log.LogDir = "Log";
    log.LogName = "RodiZerad";
    // The process log and the message box port are process-wide settings, so the destructor resets
    // them to null.
    SetProcessLog(&log);
    platform::SetMessageBoxPort(box);

    // copy_file with default options fails if the target exists. The program folder is new, so
    // each copy lands exactly once.
    fs::copy_file(fs::path(AGENT_TEST_FIXTURES) / "DialRule.xml",
                  fs::path(program.path()) / "DialRule.xml");
    // With an empty devlib no library file is copied, and the agent starts with a program folder
    // that has no device library.
    if (!devlib.empty()) {
        fs::copy_file(fs::path(AGENT_TEST_DEVLIBS) / devlib / VD_LIBRARY_FILE_NAME,
                      fs::path(program.path()) / VD_LIBRARY_FILE_NAME);
    }

    // The collaborators are created before the ports take raw pointers to them.
    notifiers_ = std::make_unique<Notifiers>(windowCalls_, loop);
    lookups_ = std::make_unique<Lookups>(lookups);
    workers_ = std::make_unique<Workers>(uploads);

    TAgentPorts ports;
    ports.clock = &clock;
    // The agent owns each timer it creates. The factory also keeps a raw pointer to the latest one
    // in `timer`, so Advance and tests can tick it.
    ports.createTimer = [this] {
        auto t = std::make_unique<platform::ManualTimer>();
        timer = t.get();
        return t;
    };
    ports.notifiers = notifiers_.get();
    ports.callerInfo = lookups_.get();
    ports.uploadWorkers = workers_.get();
    ports.programFolder = program.path() + "/";
    agent = std::make_unique<TRodiZerad>(std::move(ports));
    // Each event becomes "code,iParam,sParam" with GUIDs masked, so tests can state expected
    // events as fixed strings.
    agent->OnDevEvent = [this](const TAgentEvent& e) {
        events_.push_back(MaskGuids(std::to_string(EventCode(e.MyEvt)) + "," +
                                    std::to_string(e.iParam) + "," + e.sParam));
    };
}

// notifiers_, lookups_ and workers_ are declared after agent and would otherwise be destroyed
// before it. Resetting agent first means it never outlives the collaborators it points to.
AgentHarness::~AgentHarness() {
    agent.reset();
    SetProcessLog(nullptr);
    platform::SetMessageBoxPort(nullptr);
}

// This only writes the configuration file. The agent sees the value when it next reads its
// settings, for example in Init or ReloadSettings.
void AgentHarness::Setting(const std::string& key, const std::string& value) {
    platform::WriteProfileString(ConfigFilePath(), kSectionBizAgent, key, value);
}

// The truncating write replaces the DialRule.xml fixture copied in the constructor.
void AgentHarness::WriteRules(const std::string& xml) {
    std::ofstream(program.path() + "/DialRule.xml", std::ios::binary | std::ios::trunc) << xml;
}

void AgentHarness::Init() {
    agent->InitAgent();
    initialised_ = true;
}

// Init runs at most once through the harness. A fixed identity is then set, and SignedIn runs the
// same steps a real sign-in would.
void AgentHarness::SignIn() {
    if (!initialised_)
        Init();
    agent->SetIdentityForTests({.AgentID = 1001,
                                .UserName = "张三",
                                .UserAccount = "zhangsan",
                                .Organization = "",
                                .UserFullCode = "01_0105",
                                .EnterpriseName = "演示企业"});
    agent->SignedIn();
}

// The result is null when no library is loaded or when the symbol is not exported; callers check
// it before casting and calling.
void* AgentHarness::DevSymbol(const char* name) const {
    void* handle = device_library::Handle();
    return handle ? dlsym(handle, name) : nullptr;
}

// Returns -1 for a missing counter, which a test can tell apart from a real count of 0.
int AgentHarness::DevCount(const char* name) const {
    auto f = reinterpret_cast<int32_t (*)()>(DevSymbol(name));
    return f ? f() : -1;
}

// Throws instead of doing nothing, so a test that fires events without a library fails loudly.
void AgentHarness::Fire(int event, int param, const std::string& text) {
    auto fire =
        reinterpret_cast<void (*)(int32_t, int32_t, const char*)>(DevSymbol("TestDev_Fire"));
    if (!fire)
        throw std::runtime_error("no test device library loaded");
    fire(event, param, text.c_str());
}

// Advance(250) moves the clock 100, 100 and then 50 ms, with a tick after each step. Advance(0)
// does nothing, and no tick happens before the agent has created a timer.
void AgentHarness::Advance(int ms) {
    for (int done = 0; done < ms; done += 100) {
        clock.advance(std::min(100, ms - done));
        if (timer)
            timer->tick();
    }
}

// std::exchange hands back what was collected and leaves the vector empty for the next Take.
std::vector<std::string> AgentHarness::TakeEvents() {
    return std::exchange(events_, {});
}
std::vector<std::string> AgentHarness::TakeWindowCalls() {
    return std::exchange(windowCalls_, {});
}

// Concatenates every file in the data folder's Log directory, in whatever order the directory
// iterator yields them. When the folder is missing, ec absorbs the error and the result is "".
std::string AgentHarness::LogText() const {
    std::string all;
    const fs::path folder = fs::path(data.path()) / "Log";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        all += ss.str();
    }
    return all;
}
