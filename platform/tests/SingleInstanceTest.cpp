/*
 * Tests TSingleInstance, which claims a socket in a folder so that one client holds it. A later
 * Claim reports OtherRunning and posts a message to the first instance's MessageTarget, optionally
 * carrying a dial number. The raw helper Ask checks that malformed requests get no answer. Further
 * cases cover claiming again after the first ends, a stale socket and lock file, an unusable
 * folder, and twenty claims at once.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/ManualMessageLoop.h"
#include "platform/SingleInstance.h"
#include "tests/support/TempDir.h"

namespace {

using platform::TSingleInstance;
using Outcome = TSingleInstance::Outcome;
// The message number given to Listen; a plain later start must arrive as exactly this number.
constexpr unsigned kShowMain = 1124;

TEST(SingleInstance, ASecondStartAsksTheFirstToComeForward) {
    testsupport::TempDir dir;
    platform::ManualMessageLoop loop;
    std::vector<unsigned> received;
    platform::MessageTarget window(loop,
                                   [&](platform::Message& m) { received.push_back(m.number); });
    TSingleInstance first(dir.path());
    ASSERT_EQ(first.Claim(), Outcome::First);
    first.Listen(window.handle(), kShowMain);
    {
        TSingleInstance second(dir.path());
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(second.Claim(), Outcome::OtherRunning);
        // Claim with no arguments must return within a second when the first instance is
        // listening.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    }
    // The request is delivered through the message loop, so the loop is pumped until it lands, for
    // up to five seconds.
    ASSERT_TRUE(loop.runUntil([&] { return !received.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(received, std::vector<unsigned>{kShowMain});
}

// Listen's third argument: a later start with a number arrives as this message, with the number as
// its text.
constexpr unsigned kDial = 1125;

// One raw request line to the running client; its answer.
std::string Ask(const std::string& path, const std::string& request) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    std::string answer;
    // The answer is read only if the whole request was sent; MSG_NOSIGNAL stops a closed peer from
    // raising SIGPIPE.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buf[16];
        ssize_t n;
        // Reads until the peer closes or fails, so an empty result means nothing was written back.
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0)
            answer.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return answer;
}

TEST(SingleInstance, ALaterStartHandsOverANumberAndAPlainOneStillShowsTheMain) {
    testsupport::TempDir dir;
    platform::ManualMessageLoop loop;
    std::vector<std::pair<unsigned, std::string>> received;
    platform::MessageTarget window(
        loop, [&](platform::Message& m) { received.emplace_back(m.number, m.text()); });
    TSingleInstance first(dir.path());
    ASSERT_EQ(first.Claim(), Outcome::First);
    first.Listen(window.handle(), kShowMain, kDial);
    {
        TSingleInstance dial(dir.path());
        // answered() reports whether the running client acknowledged the request.
        EXPECT_EQ(dial.Claim(1000, "+86 138-0013-8000"), Outcome::OtherRunning);
        EXPECT_TRUE(dial.answered());
        TSingleInstance plain(dir.path());
        EXPECT_EQ(plain.Claim(), Outcome::OtherRunning);
        EXPECT_TRUE(plain.answered());
    }
    // Requests that are none get no answer and change nothing.
    const std::string tooLong =
        "DIAL " + std::string(TSingleInstance::kMaxDialNumber + 1, '1') + "\n";
    // A request with no newline, an unknown command, and a number one digit over kMaxDialNumber
    // must each get an empty answer.
    for (const std::string& junk :
         {std::string("RESTORE SHOW_MAIN"), std::string("HELLO\n"), tooLong})
        EXPECT_EQ(Ask(first.socketPath(), junk), "") << junk.substr(0, 20);
    ASSERT_TRUE(loop.runUntil([&] { return received.size() >= 2; }, std::chrono::seconds(5)));
    // Drains anything else still queued, so a stray message caused by the junk requests would show
    // up in received.
    loop.processPending();
    const std::vector<std::pair<unsigned, std::string>> expected = {{kDial, "+86 138-0013-8000"},
                                                                    {kShowMain, ""}};
    EXPECT_EQ(received, expected);
}

TEST(SingleInstance, AClientThatTakesNoNumbersLeavesTheDialUnanswered) {
    testsupport::TempDir dir;
    platform::ManualMessageLoop loop;
    platform::MessageTarget window(loop, [](platform::Message&) {});
    TSingleInstance first(dir.path());
    ASSERT_EQ(first.Claim(), Outcome::First);
    // Listen without a dial message: the dial start is still told OtherRunning but gets no
    // acknowledgment.
    first.Listen(window.handle(), kShowMain);  // as a client of an older version
    TSingleInstance dial(dir.path());
    EXPECT_EQ(dial.Claim(300, "10086"), Outcome::OtherRunning);
    EXPECT_FALSE(dial.answered());
}

TEST(SingleInstance, TheNextStartAfterTheFirstEndedIsFirstAgain) {
    testsupport::TempDir dir;
    {
        TSingleInstance first(dir.path());
        // The guard is destroyed at the end of this block, which releases the claim.
        ASSERT_EQ(first.Claim(), Outcome::First);
    }
    TSingleInstance next(dir.path());
    EXPECT_EQ(next.Claim(), Outcome::First);
}

TEST(SingleInstance, ASocketLeftByADeadProcessDoesNotStopAStart) {
    testsupport::TempDir dir;
    TSingleInstance probe(dir.path());
    // A bound socket whose owner is gone: nobody accepts on it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, probe.socketPath().c_str());
    // Binding creates the socket file; closing without listening leaves it on disk with no one
    // accepting.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    // A leftover lock file is added as well, so Claim must cope with both remains.
    testsupport::WriteFile(probe.socketPath() + ".lock", "");
    EXPECT_EQ(probe.Claim(), Outcome::First);
    // problem() stays empty, which means the stale socket is taken over without reporting
    // anything.
    EXPECT_TRUE(probe.problem().empty()) << probe.problem();
}

TEST(SingleInstance, AFolderThatCannotHoldTheMarkerRunsUnguarded) {
    // A folder that does not exist and an empty path must each give Unguarded together with a
    // problem text.
    for (const char* folder : {("/nonexistent/quorvel-runtime"), ""}) {
        TSingleInstance guard(folder);
        EXPECT_EQ(guard.Claim(), Outcome::Unguarded);
        EXPECT_FALSE(guard.problem().empty());
    }
}

TEST(SingleInstance, TwentyStartsAtOnceLeaveExactlyOne) {
    testsupport::TempDir dir;
    std::vector<std::unique_ptr<TSingleInstance>> guards;
    for (int i = 0; i < 20; ++i)
        guards.push_back(std::make_unique<TSingleInstance>(dir.path()));
    std::atomic<int> firsts{0}, others{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (auto& g : guards) {
        threads.emplace_back([&, guard = g.get()] {
            // Each thread spins until go is set, so all twenty call Claim at nearly the same
            // moment.
            while (!go) {
            }
            // Any outcome other than First is counted under others.
            const Outcome o = guard->Claim(500);
            (o == Outcome::First ? firsts : others)++;
        });
    }
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(others, 19);
}

}  // namespace
