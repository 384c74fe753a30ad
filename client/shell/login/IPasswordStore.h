// Where a remembered password is kept: the desktop's secret store. Its
// answers come later, on the user-interface thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace shell {

class IPasswordStore {
  public:
    virtual ~IPasswordStore() = default;
    // The remembered password, or nullopt when none is kept or the store does not answer.
    virtual void Load(std::function<void(std::optional<std::string>)> answer) = 0;
    // `done(true)` when the store kept it.
    virtual void Save(const std::string& password, std::function<void(bool)> done) = 0;
    virtual void Remove() = 0;
};

}  // namespace shell
