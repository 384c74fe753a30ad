// Where a remembered password is kept: the desktop's secret store.
#pragma once

#include <optional>
#include <string>

class IPasswordStore {
  public:
    virtual ~IPasswordStore() = default;
    // The remembered password; nullopt when none is kept or the store does not answer.
    virtual std::optional<std::string> Load() = 0;
    // True when the store kept it.
    virtual bool Save(const std::string& password) = 0;
    virtual void Remove() = 0;
};
