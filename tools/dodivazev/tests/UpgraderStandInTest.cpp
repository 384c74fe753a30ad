/*
 * Starts the DODivazev program from QUORVEL_PROGRAM_DIR and checks what it writes to its output
 * and to its log. It also checks how platform::StartDetached answers a file that exists but cannot
 * run, a path that does not exist, and a real executable.
 */
#include <gtest/gtest.h>

#include "client/shell/login/VersionCheck.h"
#include "platform/ProcessLaunch.h"
#include "tests/support/TempDir.h"
#include "tools/quorvel-cli/tests/ChildProcess.h"

using shell::UpgraderArguments;

namespace {

// QUORVEL_PROGRAM_DIR must be set in the test environment; the program's path is built directly
// from it.
std::string Upgrader() {
    return std::string(std::getenv("QUORVEL_PROGRAM_DIR")) + "/DODivazev";
}

TEST(UpgraderStandIn, LogsBothArgumentsAndListsTheFiles) {
    testsupport::TempDir dir;
    const std::string doc =
        R"({"State":1000,"RodiZeradUpgradeInfo":[{"Ver":"2.0.0.0","Path":"quorvel"}]})";
    // The log check below expects the document's quotes as the 0x05 character, so the arguments
    // from UpgraderArguments must carry the document in that encoded form.
    const auto args = UpgraderArguments("/usr/lib/quorvel/quorvel", doc);
    std::vector<std::string> argv{Upgrader()};
    argv.insert(argv.end(), args.begin(), args.end());
    // DODIVAZEV_LOG sends the log into the temporary folder, so the test can read it back and
    // remove it afterwards.
    const RunResult r = RunProgram(argv, "", {{"DODIVAZEV_LOG", dir.file("up.log")}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("would install quorvel version 2.0.0.0"), std::string::npos);
    const std::string log = testsupport::ReadFile(dir.file("up.log"));
    EXPECT_NE(log.find("program: /usr/lib/quorvel/quorvel"), std::string::npos);
    EXPECT_NE(log.find("document: {\x05State\x05:1000"), std::string::npos);
}

TEST(UpgraderStandIn, AFileThatIsNotExecutableIsRefusedWithAReason) {
    testsupport::TempDir dir;
    // WriteFile does not set execute permission, so the file is a script that cannot be run.
    testsupport::WriteFile(dir.file("DODivazev"), "#!/bin/sh\n");
    std::string error;
    EXPECT_FALSE(platform::StartDetached(dir.file("DODivazev"), {"a", "b"}, error));
    EXPECT_NE(error.find("not an executable file"), std::string::npos);
    EXPECT_FALSE(platform::StartDetached(dir.file("missing"), {}, error));
    EXPECT_NE(error.find("No such file"), std::string::npos);
    // This is set before the start call so that a child which inherits this environment writes its
    // log inside the temporary folder.
    setenv("DODIVAZEV_LOG", dir.file("started.log").c_str(), 1);
    EXPECT_TRUE(platform::StartDetached(Upgrader(), {"/p/quorvel", "{}"}, error)) << error;
}

}  // namespace
