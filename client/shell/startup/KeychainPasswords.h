// The login window's password store over the desktop's secret store.
#pragma once

#include "client/shell/login/IPasswordStore.h"
#include "platform/qt/KeychainPasswordStore.h"

namespace shell {

class KeychainPasswords : public IPasswordStore {
  public:
    void Load(std::function<void(std::optional<std::string>)> answer) override {
        store_.Load(std::move(answer));
    }
    void Save(const std::string& password, std::function<void(bool)> done) override {
        store_.Save(password, std::move(done));
    }
    void Remove() override { store_.Remove(); }

  private:
    platform::KeychainPasswordStore store_;
};

}  // namespace shell
