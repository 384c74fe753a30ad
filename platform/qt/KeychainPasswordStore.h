// The remembered password in the desktop's secret store (the Secret Service,
// through QtKeychain). A store that does not answer within the time limit
// counts as absent, and its late answer is ignored.
#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class KeychainPasswordStore {
  public:
    explicit KeychainPasswordStore(QString service = "Quorvel", QString key = "RememberedPassword",
                                   int timeoutMs = 3000);
    ~KeychainPasswordStore();

    void Load(std::function<void(std::optional<std::string>)> answer);
    void Save(const std::string& password, std::function<void(bool)> done);
    void Remove();

  private:
    QObject owner_;  // the jobs' and time limits' parent: nothing answers after it is gone
    QString service_;
    QString key_;
    int timeoutMs_;
};

}  // namespace platform
