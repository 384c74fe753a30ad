// The secret store as this machine offers it. Without a Secret Service (no
// session bus, as in CI) every request still answers, within the time limit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/qt/KeychainPasswordStore.h"

namespace {

TEST(KeychainPasswordStore, EveryRequestAnswersWithinTheTimeLimit) {
    platform::KeychainPasswordStore store("QuorvelTest", "probe", 1500);
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(10000);

    bool saved = false, saveAnswered = false;
    store.Save("secret", [&](bool kept) {
        saved = kept;
        saveAnswered = true;
    });
    std::optional<std::string> loaded;
    bool loadAnswered = false;
    store.Load([&](std::optional<std::string> p) {
        loaded = std::move(p);
        loadAnswered = true;
        loop.quit();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    loop.exec();
    EXPECT_TRUE(loadAnswered);
    EXPECT_LT(elapsed.elapsed(), 5000);
    // A store that kept the password gives it back.
    if (saveAnswered && saved) {
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, "secret");
        store.Remove();
    }
}

TEST(KeychainPasswordStore, NoAnswerAfterTheStoreIsGone) {
    bool answered = false;
    {
        platform::KeychainPasswordStore store("QuorvelTest", "probe", 50);
        store.Load([&](std::optional<std::string>) { answered = true; });
    }
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(answered);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
