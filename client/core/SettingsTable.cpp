/*
 * Carries out the setting accessors at run time: Read and Write pass the row's section and key to
 * the raw INI functions, with the row's default as the fallback.
 */
#include "client/core/SettingsTable.h"

#include <stdexcept>

namespace core {

// Runs the consteval constructor's checks at run time, throwing where that one fails to compile.
TIntegerSetting::TIntegerSetting(const TSettingRow& row) : row_(&row), default_(0) {
    if (row.type != SettingType::Integer ||
        !settings_table::ParseDecimal(row.defaultValue, default_))
        throw std::invalid_argument("not an integer setting: " + std::string(row.key));
}

std::string TTextSetting::Read() const {
    return IniReadString(std::string(row_->section), std::string(row_->key), Default());
}

void TTextSetting::Write(const std::string& value) const {
    IniWriteString(std::string(row_->section), std::string(row_->key), value);
}

int TIntegerSetting::Read() const {
    return IniReadInteger(std::string(row_->section), std::string(row_->key), default_);
}

void TIntegerSetting::Write(int value) const {
    IniWriteInteger(std::string(row_->section), std::string(row_->key), value);
}

}  // namespace core
