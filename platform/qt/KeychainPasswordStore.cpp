/*
 * Reads, writes and deletes one password entry, chosen by service and key, through QtKeychain jobs
 * whose parent is owner_. Load and Save hand their callbacks to RunWithTimeLimit, which races the
 * job's finished signal against a single-shot timer. At most one of the two callbacks runs, and
 * neither runs once owner_ is destroyed. Remove starts its job with no answer and no limit.
 */
#include "platform/qt/KeychainPasswordStore.h"

#include <qt6keychain/keychain.h>

#include <QTimer>
#include <memory>

#include "platform/qt/QtText.h"

namespace platform {

namespace {

// Runs `onAnswer` with the job's result, or `onTimeout` when the time is up first.
template <class Job, class Answer, class Timeout>
void RunWithTimeLimit(QObject* owner, Job* job, int timeoutMs, Answer onAnswer, Timeout onTimeout) {
    // Both lambdas share this flag, so whichever fires first wins and the other does nothing. For
    // example, with a 3000 ms limit and a job that finishes at 3200 ms, onTimeout has already run
    // and the late answer is dropped.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, owner,
                     [answered, onAnswer](QKeychain::Job* j) {
                         if (std::exchange(*answered, true))
                             return;
                         onAnswer(static_cast<Job*>(j));
                     });
    QTimer::singleShot(timeoutMs, owner, [answered, onTimeout] {
        if (!std::exchange(*answered, true))
            onTimeout();
    });
    // The job starts only after both connections exist, so the finished signal is connected before
    // it can be emitted.
    job->start();
}

}  // namespace

KeychainPasswordStore::KeychainPasswordStore(QString service, QString key, int timeoutMs)
    : service_(std::move(service)), key_(std::move(key)), timeoutMs_(timeoutMs) {}

KeychainPasswordStore::~KeychainPasswordStore() = default;

void KeychainPasswordStore::Load(std::function<void(std::optional<std::string>)> answer) {
    auto* job = new QKeychain::ReadPasswordJob(service_, &owner_);
    job->setKey(key_);
    RunWithTimeLimit(
        &owner_, job, timeoutMs_,
        [answer](QKeychain::ReadPasswordJob* j) {
            // Any error, including an entry that does not exist, answers as absent, the same as a
            // timeout.
            if (j->error() != QKeychain::NoError)
                answer(std::nullopt);
            else
                answer(j->textData().toStdString());
        },
        [answer] { answer(std::nullopt); });
}

void KeychainPasswordStore::Save(const std::string& password, std::function<void(bool)> done) {
    auto* job = new QKeychain::WritePasswordJob(service_, &owner_);
    job->setKey(key_);
    job->setTextData(ToQString(password));
    RunWithTimeLimit(
        &owner_, job, timeoutMs_,
        [done](QKeychain::WritePasswordJob* j) { done(j->error() == QKeychain::NoError); },
        [done] { done(false); });
}

void KeychainPasswordStore::Remove() {
    auto* job = new QKeychain::DeletePasswordJob(service_, &owner_);
    job->setKey(key_);
    // There is no time limit and no result, so the caller is never told whether the entry was
    // removed.
    job->start();
}

}  // namespace platform
