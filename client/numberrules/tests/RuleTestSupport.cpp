/*
 * Helpers for the number-rule tests: finding fixture files, reading a file whole, preparing the
 * dial attributes, and feeding a number to ClassifyDialledNumber one growing prefix at a time.
 * TTempFolder and TLogCapture each create a fresh folder with mkdtemp and delete it recursively
 * when destroyed. For its lifetime TLogCapture also points the global data folder and process log
 * at its folder, and Text reads that log file back.
 */
#include "client/numberrules/tests/RuleTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "client/core/Configuration.h"

using core::SetDataFolder;
using core::SetProcessLog;
using core::TTxtLog;
using numberrules::TLocalInfo;
using numberrules::TTelAttr;
using numberrules::TTelRule;

std::string FixturePath(const std::string& name) {
    return std::string(NUMBERRULES_FIXTURE_DIR) + "/" + name;
}

std::string ReadWholeFile(const std::string& path) {
    // If the file cannot be opened, nothing is copied and the result is an empty string, not an
    // exception.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TTelAttr FreshDialAttr(const TLocalInfo& local, int localTelLength) {
    TTelAttr attr;
    attr.Province = local.Province;
    attr.City = local.City;
    attr.TelLength = localTelLength;
    return attr;
}

TDialOutcome DialDigitByDigit(const TTelRule& rule, const std::string& number, TTelAttr attr) {
    TDialOutcome outcome;
    // Each call gets the whole prefix so far, so for "110" the calls see "1", "11" and "110". attr
    // carries over between calls, and the loop stops at the first prefix that reaches Stage 4,
    // making CompleteAt that prefix's length.
    for (std::size_t n = 1; n <= number.size(); ++n) {
        rule.ClassifyDialledNumber(number.substr(0, n), attr);
        if (attr.Stage == 4) {
            outcome.CompleteAt = static_cast<int>(n);
            break;
        }
    }
    outcome.Attr = attr;
    return outcome;
}

namespace {
std::string MakeTempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so pattern ends up holding the name of the
    // created folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "numberrules-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}
}  // namespace

TTempFolder::TTempFolder() : path_(MakeTempFolder()) {}
TTempFolder::~TTempFolder() {
    std::error_code ignored;
    // Errors are swallowed so that the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

TLogCapture::TLogCapture() : folder_(MakeTempFolder()) {
    SetDataFolder(folder_ + "/");
    log_ = std::make_unique<TTxtLog>();
    log_->LogDir = "Log";
    log_->LogName = "RodiZerad";
    SetProcessLog(log_.get());
}

TLogCapture::~TLogCapture() {
    // Unhooks the log before the destructor body ends and log_ is destroyed, so no later log call
    // reaches a freed object.
    SetProcessLog(nullptr);
    SetDataFolder("");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TLogCapture::Text() const {
    return ReadWholeFile(log_->currentFileName());
}
